#pragma once
// The QJ setup dialog ("Sensor Setup"): every setting of one instrument on
// three pages, its constants and its live values. The dialog works on its
// own copies of the identity, setup and dynamic sections; the instrument is
// written on OK, Apply and "Factory Default" only.

#include <array>
#include <span>

#include "families/DeviceDialogRules.h"
#include "families/ascii/AsciiRecord.h"
#include "families/gui/CustomDeviceSetupDlg.h"

class QComboBox;
class QFormLayout;
class QPixmap;
class QLabel;
class QTableWidget;
class QTabWidget;
class QTimer;
class TFEdit;
class TMySpinEdit;
class TCustomQJdevice;
struct TAsciiEmissTransmFamily;
struct TAsciiUnitFields;

// Where a variant of QJ (WQ) shows its setup otherwise.
struct TQJSetupFamily {
  const TDialogTexts& Texts;
  const TDialogTexts& CommonTexts;
  const char* Filter;     // "QJ Setup File|*.dsqj"
  const char* Extension;  // ".dsqj"
  const char* HelpTopic;
  const TAsciiEmissTransmFamily& Approximation;
  std::span<const uint8_t> AlarmModeCodes, TriggerModeCodes;
  TValueLimits OffsetLimits;
  int OffsetDecimals;
  bool HeadParameters;  // the "Head Parameter" group
  // Null: the unit is written with the setup. Otherwise a pick writes it at
  // once, converts what the dialog shows and reads the model limits again.
  const TAsciiUnitFields* UnitAtOnce = nullptr;
  // Null: QJ's jumper block, blinking after a change of the output list.
  // Otherwise a variant's picture of the output, flashing from the first
  // change on until the dialog closes.
  QPixmap (*OutputPicture)(int outputMode, bool flash) = nullptr;
};

class TQJSetupDlg : public TCustomDeviceSetupDlg {
  Q_OBJECT
public:
  explicit TQJSetupDlg(QWidget* parent = nullptr);

  void LoadFromDevice() override;
  void ApplyToDevice() override;
  void RefreshDynamic() override;
  void SetDevice(TNexCustomDevice& device) override;

  // The dialog's values as a setup section.
  std::vector<uint8_t> SetupSection() const;
  int Unit() const { return unit_; }

  // A variant's output picture: flashing (from the first change of the
  // output list on) and in its flash phase.
  bool Flashing() const { return flashing_; }
  bool FlashPhase() const { return flashPhase_; }
  static constexpr int FlashOnMs = 250, FlashOffMs = 400;

  ~TQJSetupDlg() override;

protected:
  TQJSetupDlg(const TQJSetupFamily& family, QWidget* parent);
  // A variant's own settings: shown with the setup, put into the section
  // applied; its rows go into the signal page's form.
  virtual void ShowVariantSetup(const TAsciiRecord&) {}
  virtual void ApplyVariantSetup(TAsciiRecord&) const {}
  QFormLayout* SignalForm() const { return signalForm_; }
  bool WriteSetupFile(const std::string& fileName) override;
  bool ReadSetupFile(const std::string& fileName) override;

private:
  QWidget* BuildSignalPage();
  QWidget* BuildOutputPage();
  QWidget* BuildAdvancedPage();
  QWidget* BuildConstants();
  QWidget* BuildSensorData();

  void ShowIdentity();
  void ShowSetup(const TAsciiRecord& record);
  // Takes every temperature shown (and the model limits) into unit.
  void SwitchUnit(int unit);
  void ApplyLimits();
  void UpdateRules();
  void FillChoice(QComboBox* combo, const char* key, std::span<const uint8_t> codes, int leftOut, int selected);
  int Code(const QComboBox* combo) const;
  void BlinkJumper();
  int Jumper() const;
  void OpenApproximation(bool emissivity);
  void FactoryDefault();
  void ApplyAdjustment();
  QString Temperature(double v) const;

  void PickUnit(int unit);
  void FlashPicture();
  void ShowOutputPicture();
  const TAsciiField& OffsetField() const;
  double OffsetValue() const;

  const TQJSetupFamily& family_;
  TCustomQJdevice* qj_ = nullptr;
  TAsciiRecord record_;
  int unit_ = 32;
  bool updating_ = false;

  QTabWidget* pages_;
  QLabel *serial_, *type_, *upperLimit_, *lowerLimit_, *minSpan_, *firmware_;
  QComboBox *emissMode_, *ambControl_, *postProc_, *triggerMode_, *unitChoice_, *outputMode_, *alarmMode_,
      *pollAddr_;
  TFEdit *emissivity_, *transmissivity_, *tempAmbient_, *time_, *hysteresis_, *threshold_, *advTime_,
      *upperRange_, *lowerRange_, *alarm_, *gain_, *offset_;
  QWidget *emissivityRow_, *extInput_, *ambientRow_, *analogRow_, *timeRow_, *hysteresisRow_, *advTimeRow_,
      *triggerRow_, *rangeRows_, *alarmRow_;
  QLabel *timeLabel_, *alarmModeLabel_, *analog0_, *analog5_, *upperRangeUnit_, *lowerRangeUnit_, *jumper_;
  QTableWidget* table_;
  QWidget* panelLock_;
  std::array<TMySpinEdit*, 4> head_{};
  QWidget* apply_;
  QLabel *tempTarget_, *headTemp_, *boxTemp_, *percent_, *trigger_;
  QTimer* blink_;
  int blinkCount_ = 0;
  QWidget* headGroup_ = nullptr;
  QFormLayout* signalForm_ = nullptr;
  QTimer* flash_ = nullptr;
  bool flashing_ = false, flashPhase_ = false;
};

// The QJ family's description.
extern const TQJSetupFamily QJSetupFamily;
