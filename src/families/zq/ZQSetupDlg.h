#pragma once
// The ZQ setup dialog ("Sensor Setup"): every setting of one instrument on
// four pages, its constants and its live values. The dialog works on its
// own copy of the record; the instrument is written on OK, when the focus
// slider is let go, and by "Factory Default".

#include <memory>

#include "families/ascii/AsciiRecord.h"
#include "families/gui/CustomDeviceSetupDlg.h"
#include "families/zq/ZQsetupRules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QTabWidget;
class QTimer;
class TFEdit;
class TZQdevice;

class TZQSetupDlg : public TCustomDeviceSetupDlg {
  Q_OBJECT
public:
  explicit TZQSetupDlg(QWidget* parent = nullptr);
  ~TZQSetupDlg() override;

  void LoadFromDevice() override;
  void ApplyToDevice() override;
  void RefreshDynamic() override;
  void SetDevice(TNexCustomDevice& device) override;
  // A close asked for while "Factory Default" runs waits for its end.
  void done(int result) override;

  // The dialog's values as a setup section.
  std::vector<uint8_t> SetupSection() const;
  int Unit() const { return unit_; }
  // The focus slider's model (page "Focus Control").
  const TZQFocusSlider& Focus() const { return *focus_; }
  // The slider was let go at position (what releasing the thumb does).
  void FocusReleased(int position);
  bool FocusFollowed() const { return focusFollowed_; }

protected:
  bool WriteSetupFile(const std::string& fileName) override;
  bool ReadSetupFile(const std::string& fileName) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QWidget* BuildConstants();
  QWidget* BuildSensorData();
  QWidget* BuildSignalPage();
  QWidget* BuildOutputPage();
  QWidget* BuildFocusPage();
  QWidget* BuildAdvancedPage();

  // Takes the fields into record (the setup section and the model limits).
  void StoreFields(TAsciiRecord& record) const;
  void ShowRecord();
  void ShowIdentity();
  void ShowFocus();
  void ApplyLimits();
  void UpdateRules();
  void SwitchUnit(int unit);
  TZQTriggerUse TriggerUse() const;
  void ShowTriggerUse(const TZQTriggerUse& use);
  // A choice that takes the trigger input: the warning, the lists put back.
  void TriggerChoice(const TZQTriggerChoice& choice);
  TZQPostProcessingView PostProcessingShown() const;
  TZQAlarmView AlarmShown() const;
  void MoveFocusText();
  void FocusTimerExpired();
  void FocusRead();
  void StopFollowingFocus();
  void FactoryDefault();
  void OpenApproximation(bool emissivity);
  QString Temperature(double v) const;
  QString Choice(const char* key, int item) const;

  TZQdevice* zq_ = nullptr;
  std::weak_ptr<TNexCustomDevice> zqRef_;
  TAsciiRecord record_;
  int unit_ = 32;
  bool updating_ = false;
  TZQTriggerUse triggerUse_;  // what the lists show, to put back
  std::unique_ptr<TZQFocusSlider> focus_;
  bool focusFollowed_ = false;
  bool factoryDefault_ = false;
  int closeAfterFactoryDefault_ = -1;  // the result of a close asked for meanwhile

  QTabWidget* pages_;
  QWidget* focusPage_;
  QLabel *serial_, *type_, *upperLimit_, *lowerLimit_, *minSpan_, *firmware_;
  QLabel *tempTarget_, *tempIntern_, *percent_, *trigger_;
  QComboBox *emissMode_, *ambControl_, *postProc_, *unitChoice_, *outputMode_, *alarmMode_, *setpoints_, *laser_,
      *tempRange_, *pollAddr_, *baudRate_, *rs485_;
  TFEdit *transmissivity_, *emissivity_, *tempAmbient_, *ambLo_, *ambHi_, *time_, *hysteresis_, *threshold_,
      *decay_, *advTime_, *upperRange_, *lowerRange_, *upperAlarm_, *deadBand_, *lowerAlarm_, *tintAlarm_;
  QCheckBox *useTrigger_, *decayCheck_, *advCheck_, *panelLock_, *video_;
  QWidget *emissivityRow_, *extInput_, *ambientRow_, *analogRow_, *timeRow_, *hysteresisRow_, *useTriggerRow_,
      *decayRow_, *advRow_, *setpointsRow_, *upperAlarmRow_, *deadBandRow_, *lowerAlarmRow_, *tintAlarmRow_,
      *laserRow_;
  QLabel *timeLabel_, *alarmModeLabel_, *lowerRangeUnit_, *decayUnit_, *focusMin_, *focusMax_, *focusText_;
  std::vector<QLabel*> unitLabels_;
  QSlider* slider_;
  QTimer* focusTimer_;
};
