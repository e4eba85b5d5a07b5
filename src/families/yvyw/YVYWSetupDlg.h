#pragma once
// The setup dialog of the YV, XV, YW and XW families ("Sensor Setup"): the
// instrument's constants and live values, signal processing, output
// signals and the line settings. It works on its own copy of the identity,
// setup and dynamic sections; OK writes the setup on the background writer.
// A setting the instrument lacks (below 0) is hidden or left out of the
// lists, and stays as it is in what the dialog stores back.

#include "families/ascii/AsciiRecord.h"
#include "families/gui/CustomDeviceSetupDlg.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class TCustomYVYWdevice;
class TFEdit;

class TYVYWSetupDlg : public TCustomDeviceSetupDlg {
  Q_OBJECT
public:
  explicit TYVYWSetupDlg(QWidget* parent = nullptr);

  void LoadFromDevice() override;
  void ApplyToDevice() override;
  void RefreshDynamic() override;
  void SetDevice(TNexCustomDevice& device) override;

  // The dialog's copy with what the operator set stored back.
  TAsciiRecord Collected() const;
  int Unit() const { return unit_; }

protected:
  bool WriteSetupFile(const std::string& fileName) override;
  bool ReadSetupFile(const std::string& fileName) override;

private:
  QWidget* BuildConstants();
  QWidget* BuildSensorData();
  QWidget* BuildSignal();
  QWidget* BuildOutput();
  QWidget* BuildMaintenance();

  void ShowRecord(const TAsciiRecord& record);
  void ShowIdentity();
  void SwitchUnit(int unit);
  void ModeChosen();
  void ApplyLimits();
  void UpdateRules();
  void OpenApproximation(bool emissivity);
  int ModeCode() const;
  bool Present(const TAsciiField& field) const;
  QString Temperature(double v) const;
  QString Choice(const char* key, int item) const;

  TCustomYVYWdevice* device_ = nullptr;
  bool ratio_ = false;  // YW, XW
  TAsciiRecord record_;
  int unit_ = 32;
  bool updating_ = false;

  QFormLayout *signal_, *output_;
  QLabel *serial_, *type_, *upperLimit_, *lowerLimit_, *firmware_, *commMode_;
  QLabel *tempTarget_, *tempIntern_, *tempWide_, *attenuation_, *percent_, *current_, *trigger_;
  QLabel *tempWideLabel_, *attenuationLabel_;
  TFEdit *emissivity_, *slope_, *avgTime_, *holdTime_, *threshold_, *hysteresis_, *decay_, *relayAtt_,
      *failsafeAtt_, *tempAmbient_, *upperRange_, *lowerRange_, *upperAlarm_, *lowerAlarm_, *deadBand_;
  QPushButton *apEmissivity_, *apSlope_;
  QComboBox *mode_, *ambControl_, *unitChoice_, *outputRange_, *alarmMode_, *pollAddr_, *baudRate_;
  QGroupBox* attenuationGroup_;
  QCheckBox *laser_, *panelLock_;
  std::vector<QLabel*> unitLabels_, differenceUnitLabels_;
  QLabel* decayUnit_;
};
