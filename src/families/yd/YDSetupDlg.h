#pragma once
// The YD setup dialog ("Sensor Setup"): the instrument's settings on three
// pages, its constants and its live values. It works on its own copy of the
// record; the instrument is written on OK, Apply and "Factory Default" and,
// for the unit, at once.

#include "families/ascii/AsciiRecord.h"
#include "families/gui/CustomDeviceSetupDlg.h"

class QComboBox;
class QLabel;
class TFEdit;
class TYDdevice;
struct TYDSetupValues;

class TYDSetupDlg : public TCustomDeviceSetupDlg {
  Q_OBJECT
public:
  explicit TYDSetupDlg(QWidget* parent = nullptr);
  ~TYDSetupDlg() override;

  void LoadFromDevice() override;
  void ApplyToDevice() override;
  void RefreshDynamic() override;
  void SetDevice(TNexCustomDevice& device) override;

  TYDSetupValues Values() const;
  int Unit() const;

protected:
  bool WriteSetupFile(const std::string& fileName) override;
  bool ReadSetupFile(const std::string& fileName) override;

private:
  QWidget* BuildSignalPage();
  QWidget* BuildOutputPage();
  QWidget* BuildAdvancedPage();
  void ShowIdentity();
  void ShowSetup(const TAsciiRecord& record);
  void ApplyLimits();
  void UpdateRules();
  void PickUnit(int unit);
  void ApplyAdjustment();
  void FactoryDefault();
  void OpenApproximation(bool emissivity);
  QString Temperature(double v) const;

  TYDdevice* yd_ = nullptr;
  TAsciiRecord record_;
  bool updating_ = false;

  QLabel *serial_, *type_, *upperLimit_, *lowerLimit_, *minSpan_, *firmware_, *tempTarget_, *tempIntern_, *percent_;
  QLabel *timeLabel_, *outputKind_;
  QComboBox *postProc_, *unitChoice_, *alarmMode_;
  TFEdit *emissivity_, *transmissivity_, *time_, *upperRange_, *lowerRange_, *alarm_, *deadBand_, *gain_, *offset_;
  QWidget *timeRow_, *targetGroup_, *alarmRow_, *apply_;
};
