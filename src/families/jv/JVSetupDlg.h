#pragma once
// The JV setup dialog ("Sensor Setup"): the transmitter's constants, its
// whole setup and its live values. The dialog works on its own copies of
// the records; the instrument is written on OK only.

#include "families/gui/CustomDeviceSetupDlg.h"
#include "families/jv/JVrecords.h"
#include "families/jv/JVsetupRules.h"

class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class TFEdit;
class TJVdevice;

class TJVSetupDlg : public TCustomDeviceSetupDlg {
  Q_OBJECT
public:
  explicit TJVSetupDlg(QWidget* parent = nullptr);

  void LoadFromDevice() override;
  void ApplyToDevice() override;
  void RefreshDynamic() override;
  void SetDevice(TNexCustomDevice& device) override;

  // The setup the fields show; a date that does not parse raises.
  TJVSetup ShownSetup() const;
  int Unit() const { return unit_; }

protected:
  bool WriteSetupFile(const std::string& fileName) override;
  bool ReadSetupFile(const std::string& fileName) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* BuildConstants();
  QWidget* BuildSensorData();
  QWidget* BuildIdentification();
  QWidget* BuildSignal();
  QWidget* BuildHoldAndAlarm();

  TJVSetupFields Fields() const;
  void ShowFields(const TJVSetupFields& fields);
  void ShowIdentity();
  void SwitchUnit(int unit);
  void ApplyRangeLimits();
  void ApplyAlarmLimits(bool moveValues);
  void UpdateRules();
  // The edit with the unit label after it.
  QLayout* UnitRow(TFEdit* e);
  void AddItems(QComboBox* combo, const char* key, int count);
  void OpenApproximation(bool emissivity);
  bool CheckDate();
  QString Temperature(double v) const;
  double FromDevice(double v) const;

  TJVdevice* jv_ = nullptr;
  TJVIdentity identity_;
  TJVSetup setup_;  // as read from the instrument
  TJVDynamic dynamic_;
  int unit_ = 32;   // the dialog's unit
  bool loading_ = false;

  QLabel *deviceId_, *deviceType_, *unitDate_, *upperLimit_, *lowerLimit_, *minSpan_, *firmware_, *universal_,
      *specific_;
  QLabel *tempTarget_, *tempIntern_, *current_, *percent_, *alarmStatus_, *holdStatus_;
  QComboBox *pollAddr_, *failSafe_, *ambient_, *holdMode_, *unitChoice_, *alarmMode_;
  QLineEdit *tag_, *descriptor_, *date_, *message_;
  TFEdit *emissivity_, *transmissivity_, *averageTime_, *ambientValue_, *holdTime_, *holdTrigger_, *hysteresis_,
      *upperRange_, *lowerRange_, *alarmUpper_, *alarmLower_;
  std::vector<QLabel*> unitLabels_;
};
