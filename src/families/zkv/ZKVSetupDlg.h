#pragma once
// The ZKV setup dialog ("Sensor Setup"): the heads of the box (every head
// field shows and edits the head selected by its panel), the box with its
// analog outputs, and the order of the head addresses. The dialog works on
// its own copy of the record; the box is written on OK, by "Apply" of the
// head adjustment, by "Factory Default" and by renumbering the heads (which
// restarts the program).

#include <array>
#include <memory>
#include <vector>

#include "families/ascii/AsciiRecord.h"
#include "families/gui/CustomDeviceSetupDlg.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTabWidget;
class TFEdit;
class TZKVdevice;

class TZKVSetupDlg : public TCustomDeviceSetupDlg {
  Q_OBJECT
public:
  explicit TZKVSetupDlg(QWidget* parent = nullptr);

  void LoadFromDevice() override;
  void ApplyToDevice() override;
  void RefreshDynamic() override;
  void SetDevice(TNexCustomDevice& device) override;
  // A close asked for while "Factory Default" runs waits for its end.
  void done(int result) override;

  // The dialog's values as a setup section.
  std::vector<uint8_t> SetupSection() const;
  int Unit() const { return unit_; }

  // The head whose values the head fields show (its index in the list).
  int SelectedHead() const { return head_; }
  void SelectHead(int index);

  // The analog outputs' lists (o = 0..3).
  QComboBox* OutputCombo(int o) const { return outputs_[static_cast<size_t>(o)].Mode; }
  QComboBox* SourceCombo(int o) const { return outputs_[static_cast<size_t>(o)].Source; }

  // Page "Head Address Order": the addresses as listed; Up and Down move
  // the selected row; Apply renumbers the heads and restarts the program.
  const std::vector<int>& HeadOrder() const { return order_; }
  void MoveSelectedHead(int by);
  void ApplyHeadOrder();

protected:
  bool WriteSetupFile(const std::string& fileName) override;
  bool ReadSetupFile(const std::string& fileName) override;

private:
  struct TOutputFields {
    QWidget* Group = nullptr;
    QComboBox *Source = nullptr, *Mode = nullptr;
    TFEdit *Upper = nullptr, *Lower = nullptr;
    QWidget* Ranges = nullptr;
    QLabel *UpperUnit = nullptr, *LowerUnit = nullptr;
  };

  QWidget* BuildHeadSelection();
  QWidget* BuildHeadData();
  QWidget* BuildHeadPage();
  QWidget* BuildHeadParameter();
  QWidget* BuildBoxPage();
  QWidget* BuildOutput(int o);
  QWidget* BuildOrderPage();

  // Fields into record: the selected head's, then the box's and outputs'.
  void StoreFields(TAsciiRecord& record) const;
  void StoreHead(TAsciiRecord& record) const;
  void StoreBox(TAsciiRecord& record) const;
  void ShowRecord();
  void ShowHead();
  void ShowBox();
  void ShowOutputs();
  void ShowOrder();
  void UpdateRules();
  void UpdateOutput(int o);
  void ApplyLimits();
  void SwitchUnit(int unit);
  void FactoryDefault();
  void ApplyAdjustment();
  void UpdateAdjustButton();
  void OpenApproximation(bool emissivity);
  void OpenCertificate();
  int OutputCount() const;
  bool HeadHasLaser(int head) const;
  QString HeadCaption(int address) const;
  QString Temperature(double v) const;

  TZKVdevice* zkv_ = nullptr;
  TAsciiRecord record_;
  int head_ = 0;
  int unit_ = 32;
  bool updating_ = false;
  bool factoryDefault_ = false;
  int closeAfterFactoryDefault_ = -1;
  std::vector<int> order_;

  std::array<QPushButton*, 8> panels_{};
  QLabel *tempTarget_, *headTemp_, *percent_;
  QLabel *headSerial_, *headType_, *upperLimit_, *lowerLimit_, *headFirmware_;
  QLabel *analog0_, *analog5_;
  QComboBox *emissMode_, *ambControl_, *postProc_, *triggerMode_, *laser_, *alarmMode_;
  TFEdit *emissivity_, *transmissivity_, *tempAmbient_, *time_, *hysteresis_, *threshold_, *advTime_, *alarm_,
      *gain_, *offset_;
  QTableWidget* table_;
  QWidget *emissivityRow_, *extInput_, *ambientRow_, *analogRow_, *timeRow_, *hysteresisRow_, *advTimeRow_,
      *triggerRow_, *laserRow_, *alarmRow_;
  QLabel* timeLabel_;
  QPushButton *applyAdjust_, *certificate_;
  QLabel *boxSerial_, *boxType_, *minSpan_, *boxFirmware_, *boxTemp_, *trigger_;
  QComboBox *unitChoice_, *pollAddr_, *baudRate_, *relayMode_;
  QCheckBox* panelLock_;
  std::array<TOutputFields, 4> outputs_{};
  QTableWidget* orderTable_;
  QPushButton *up_, *down_, *applyOrder_;
  std::vector<QLabel*> unitLabels_;
};
