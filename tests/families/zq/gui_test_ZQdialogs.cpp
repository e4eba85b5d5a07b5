// The ZQ dialogs on one simulated instrument, with every frame they put on
// the line recorded.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "../ascii/SimulatedLine.h"
#include "../DialogTestSupport.h"
#include "app/Language.h"
#include "app/gui/QtUiDispatcher.h"
#include "bus/DeviceSetupFile.h"
#include "families/DeviceDialogRules.h"
#include "families/gui/FamilyDialogs.h"
#include "families/zq/ZQEmissTransmDlg.h"
#include "families/zq/ZQMaintenanceDlg.h"
#include "families/zq/ZQSetupDlg.h"
#include "families/zq/ZQdevice.h"
#include "families/zq/ZQdialogTexts.h"
#include "families/zq/ZQsimulation.h"
#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "views/controls/FEdit.h"
#include "views/controls/MySpinEdit.h"

namespace {

using R = TZQRecord;

class ZQDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    StartDialogTest(messages);
    TZQdevice::Register();
    TAsciiSimulation::SetDefaultSeed(7);
    line.SetComNumber(23);
    line.Caption = "Loop 1";
    line.BaudRateFixed = true;
    line.SetBaudRate(br38400);
    TZQdevice::PutInstruments(line, 1);
    wire.Attach(line);
    line.SetOpen(true);
    line.SetScan(smScanConfig);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.ScanDone.IsSet(); }, 60000)) << "the scan did not end";
    zq = dynamic_cast<TZQdevice*>(line.Devices(0));
    ASSERT_NE(zq, nullptr);
    ASSERT_TRUE(zq->Initialized());
    zq->SetCaption("Furnace");
  }
  void TearDown() override {
    line.SetOpen(false);
    SetMessageBoxHandler(nullptr);
  }

  // The frames that set something (no queries), from frame `from` on.
  std::vector<std::string> Writes(size_t from) const {
    std::vector<std::string> w;
    for (const std::string& t : wire.Texts(from))
      if (t.find('?') == std::string::npos) w.push_back(t);
    return w;
  }
  bool WaitForWrites(size_t from, size_t n) {
    return QTest::qWaitFor([&] { return Writes(from).size() >= n && zq->ActiveSetupWriters == 0; }, 30000);
  }

  bool WaitForWriters() {
    return QTest::qWaitFor([&] { return zq->ActiveSetupWriters == 0; }, 30000);
  }
  // The device's sections as the instrument had them read, with changes.
  void SetInDevice(std::initializer_list<std::pair<TAsciiField, double>> values) {
    TAsciiRecord r = zq->RecordCopy();
    for (const auto& [field, value] : values) r.SetNumber(field, value);
    for (TAsciiSection s : {TAsciiSection::Identity, TAsciiSection::Setup}) zq->SetSection(s, r.CopySection(s));
  }
  TAsciiRecord Shown(const TZQSetupDlg& dlg) const {
    TAsciiRecord r = zq->RecordCopy();
    r.SetSection(TAsciiSection::Setup, dlg.SetupSection());
    return r;
  }

  TNexComSocket line;
  TWireRecorder wire;
  TZQdevice* zq = nullptr;
  std::vector<std::string> messages;
  std::vector<std::string> focusFrames;
};

template <class W>
W* Find(QWidget& dlg, const char* name) {
  W* w = dlg.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Visible on its page (the page itself may be another tab).
bool Shows(QWidget& dlg, const char* name) {
  QWidget* w = dlg.findChild<QWidget*>(name);
  QWidget* page = w;
  while (page && !page->objectName().startsWith("Page")) page = page->parentWidget();
  return w && page && w->isVisibleTo(page);
}

// ---------------------------------------------------------------- setup dialog

TEST_F(ZQDialogsTest, SetupShowsTheInstrumentOnFourPagesAndOkWritesTheChanges) {
  TZQSetupDlg dlg;
  dlg.SetDevice(*zq);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Sensor Setup ZQ7KRTB2N - Loop 1 : Furnace");
  auto* pages = dlg.findChild<QTabWidget*>();
  ASSERT_EQ(pages->count(), 4);
  EXPECT_EQ(Find<QComboBox>(dlg, "ComboBaudRate")->currentText(), "38400");
  EXPECT_EQ(Find<QComboBox>(dlg, "ComboRS485")->currentText(), "2 wire");
  EXPECT_FALSE(Shows(dlg, "ComboLaser")) << "an instrument without laser";
  EXPECT_TRUE(Shows(dlg, "CheckVideo"));
  EXPECT_FALSE(Find<QCheckBox>(dlg, "CheckVideo")->isChecked()) << "the camera is off after the initialisation";
  EXPECT_FALSE(Shows(dlg, "ComboTempRange"));
  EXPECT_EQ(Find<TFEdit>(dlg, "EditUpperRange")->Value(), 1143);
  EXPECT_EQ(Find<QComboBox>(dlg, "ComboAlarmMode")->currentText(), "Target & Intern norm. open");
  EXPECT_FALSE(Shows(dlg, "EditTintAlarm")) << "firmware 1.0 has no internal alarm";
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    QTest::qWait(20);  // the layout follows the rows that came and went
    SaveArtefact(&dlg, "zq_setup_dialog_" + pages->widget(i)->objectName().toStdString());
  }

  // An unchanged dialog writes what its rules change: the threshold belongs
  // to the advanced holds only, the alarm limits shown lie within the model
  // limits. The hidden ambient fields, whose limits clamp them too, stay.
  const size_t before = wire.Count();
  dlg.ApplyToDevice();
  ASSERT_TRUE(WaitForWriters());
  EXPECT_EQ(Writes(before), (std::vector<std::string>{"C=000.0", "XS=0450.0", "XP=0450.0"}));

  // °F: the fields and the model limits follow; OK writes the unit first.
  Find<QComboBox>(dlg, "ComboUnit")->setCurrentIndex(1);
  EXPECT_EQ(dlg.Unit(), UnitFahrenheit);
  EXPECT_NEAR(Find<TFEdit>(dlg, "EditUpperRange")->Value(), 2089.4, 0.05);
  EXPECT_NEAR(Find<TFEdit>(dlg, "EditUpperRange")->Model().Max(), 5432, 0.05) << "the model limit 3000 °C";
  EXPECT_NEAR(Find<TFEdit>(dlg, "EditDeadBand")->Value(), 2, 0.05) << "a difference: 1 K is 1.8 °F";
  EXPECT_EQ(Find<QLabel>(dlg, "LabelUpperRangeMA")->text(), "(20 mA)");
  Find<TFEdit>(dlg, "EditEmissivity")->SetValue(0.9);
  const size_t ok = wire.Count();
  Find<QPushButton>(dlg, "ButtonOK")->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  ASSERT_TRUE(WaitForWriters());
  const std::vector<std::string> written = Writes(ok);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.front(), "U=F");
  EXPECT_NE(std::find(written.begin(), written.end(), "E=0.900"), written.end());
  EXPECT_NEAR(zq->Number(R::UpperLimit), 5432, 0.05) << "the device has the model limits in its new unit";
  EXPECT_NEAR(zq->Number(R::ExtLowerLimit), 842, 0.05);
  EXPECT_NEAR(zq->RangeMax[0], 5432, 0.05);
}

TEST_F(ZQDialogsTest, SetupFieldsShowWhatTheSetupHoldsAndStoreItBack) {
  struct Case {
    const char* name;
    std::initializer_list<std::pair<TAsciiField, double>> device;
    int item;
    std::vector<const char*> shown, hidden;
    std::initializer_list<std::pair<TAsciiField, double>> stored;
  };
  const Case cases[] = {
      {"a triggered peak hold", {{R::PeakHoldTime, 300}, {R::HoldThreshold, 0}}, zpPeakHold,
       {"CheckUseTrigger", "EditTime"}, {"EditThreshold"}, {{R::PeakHoldTime, 300.0}, {R::HoldThreshold, 0}}},
      {"an average too short to count", {{R::AverageTime, 0.04}, {R::ValleyHoldTime, 2}}, zpValleyHold,
       {"EditTime"}, {"EditHysteresis"}, {{R::ValleyHoldTime, 2}, {R::AverageTime, 0}}},
      {"an advanced valley hold", {{R::ValleyHoldTime, 5}, {R::HoldThreshold, 800}, {R::HoldHysteresis, -2}},
       zpAdvValleyHold, {"EditHysteresis", "EditThreshold"}, {}, {{R::HoldHysteresis, 2}, {R::HoldThreshold, 800}}},
      {"an average time", {{R::AverageTime, 0.5}}, zpAverage, {"EditTime"}, {"CheckUseTrigger", "CheckDecay"},
       {{R::AverageTime, 0.5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetInDevice({{R::AverageTime, 0}, {R::PeakHoldTime, 0}, {R::ValleyHoldTime, 0}, {R::HoldHysteresis, 0}});
    SetInDevice(c.device);
    TZQSetupDlg dlg;
    dlg.SetDevice(*zq);
    EXPECT_EQ(Find<QComboBox>(dlg, "ComboPostProc")->currentIndex(), c.item);
    for (const char* name : c.shown) EXPECT_TRUE(Shows(dlg, name)) << name;
    for (const char* name : c.hidden) EXPECT_FALSE(Shows(dlg, name)) << name;
    const TAsciiRecord stored = Shown(dlg);
    for (const auto& [field, value] : c.stored) EXPECT_NEAR(stored.Number(field), value, 1e-4);
  }
  // A trigger ends the hold: its time is not the operator's to enter.
  SetInDevice({{R::AverageTime, 0}, {R::PeakHoldTime, 300}, {R::HoldThreshold, 0}});
  TZQSetupDlg dlg;
  dlg.SetDevice(*zq);
  EXPECT_TRUE(Find<QCheckBox>(dlg, "CheckUseTrigger")->isChecked());
  EXPECT_FALSE(Find<TFEdit>(dlg, "EditTime")->isEnabled());
  Find<QCheckBox>(dlg, "CheckUseTrigger")->click();
  EXPECT_TRUE(Find<TFEdit>(dlg, "EditTime")->isEnabled());
  EXPECT_EQ(Find<TFEdit>(dlg, "EditTime")->Value(), 1);
  // Decay and the advanced average exclude each other.
  Find<QCheckBox>(dlg, "CheckDecay")->click();
  Find<QCheckBox>(dlg, "CheckAdvAvg")->click();
  EXPECT_FALSE(Find<QCheckBox>(dlg, "CheckDecay")->isChecked());
  EXPECT_TRUE(Find<TFEdit>(dlg, "EditAdvAvgTime")->isEnabled());
  EXPECT_FALSE(Find<TFEdit>(dlg, "EditDecay")->isEnabled());
}

TEST_F(ZQDialogsTest, AlarmFieldsFollowTheModeAndTheFirmware) {
  for (double revision : {1.18, 1.19}) {
    SCOPED_TRACE(revision);
    SetInDevice({{R::RevisionCode, revision}, {R::RelayControl, TZQdevice::rm_TIntNo}, {R::LowerSetpoint, 900}});
    TZQSetupDlg dlg;
    dlg.SetDevice(*zq);
    EXPECT_EQ(Find<QComboBox>(dlg, "ComboAlarmMode")->currentText(), "Tint norm. open");
    EXPECT_FALSE(Shows(dlg, "EditUpperAlarm"));
    EXPECT_FALSE(Shows(dlg, "EditLowerAlarm"));
    EXPECT_EQ(Shows(dlg, "EditTintAlarm"), revision > 1.185);
    EXPECT_EQ(Shown(dlg).Number(R::LowerSetpoint), zq->Number(R::LowerLimit));
  }
  // The mode the list does not offer stays unless the operator picks one.
  SetInDevice({{R::RelayControl, TZQdevice::rm_on}});
  TZQSetupDlg dlg;
  dlg.SetDevice(*zq);
  EXPECT_EQ(Find<QComboBox>(dlg, "ComboAlarmMode")->currentIndex(), -1);
  EXPECT_EQ(Shown(dlg).Number(R::RelayControl), TZQdevice::rm_on);
  Find<QComboBox>(dlg, "ComboAlarmMode")->setCurrentIndex(5);  // Target norm. open
  Find<QComboBox>(dlg, "ComboSetpoints")->setCurrentIndex(1);
  EXPECT_TRUE(Shows(dlg, "EditLowerAlarm"));
  Find<TFEdit>(dlg, "EditLowerAlarm")->SetValue(700);
  EXPECT_EQ(Shown(dlg).Number(R::RelayControl), TZQdevice::rm_TargetNo);
  EXPECT_EQ(Shown(dlg).Number(R::LowerSetpoint), 700);
}

TEST_F(ZQDialogsTest, TheTriggerInputServesOneChoiceAndAConflictPutsTheListBack) {
  const std::string prefix = "Warning: ";
  // The message box breaks the line where the text has "\\n".
  auto warning = [&](const char* key) {
    std::string text = ZQTriggerWarningText(key);
    text.replace(text.find("\\n"), 2, "\r\n");
    return prefix + text;
  };
  struct Case {
    const char* name;
    std::function<void(TZQSetupDlg&)> before, choose;
    std::string message;
    int postProc, emiss, amb;
    bool useTrigger;
  };
  auto combo = [](TZQSetupDlg& d, const char* name, int i) { d.findChild<QComboBox*>(name)->setCurrentIndex(i); };
  auto triggeredPeak = [&](TZQSetupDlg& d) {
    combo(d, "ComboPostProc", zpPeakHold);
    d.findChild<QCheckBox*>("CheckUseTrigger")->click();
  };
  const Case cases[] = {
      {"a triggered hold with the external emissivity",
       [&](TZQSetupDlg& d) {
         triggeredPeak(d);
         combo(d, "ComboPostProc", zpOff);
         combo(d, "ComboEmissMode", 1);
       },
       [&](TZQSetupDlg& d) { combo(d, "ComboPostProc", zpAdvPeakHold); }, warning("PostProcessTriggerNotAvailable"),
       zpOff, 1, 0, false},
      {"the external emissivity with a triggered hold", triggeredPeak,
       [&](TZQSetupDlg& d) { combo(d, "ComboEmissMode", 1); }, warning("ExtEmissModeNotAvailable"), zpPeakHold, 0, 0,
       true},
      {"the analog ambient input with a triggered hold", triggeredPeak,
       [&](TZQSetupDlg& d) { combo(d, "ComboAmbControl", 2); }, warning("ExtAmbientCtrlNotAvailable"), zpPeakHold, 0,
       0, true},
      {"the analog ambient input with the external emissivity",
       [&](TZQSetupDlg& d) {
         combo(d, "ComboAmbControl", 1);
         combo(d, "ComboEmissMode", 1);
       },
       [&](TZQSetupDlg& d) { combo(d, "ComboAmbControl", 2); }, warning("ExtAmbientCtrlNotAvailable"), zpOff, 1, 1,
       false},
      {"a hold without trigger beside the external emissivity", [&](TZQSetupDlg& d) { combo(d, "ComboEmissMode", 1); },
       [&](TZQSetupDlg& d) { combo(d, "ComboPostProc", zpValleyHold); }, "", zpValleyHold, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZQSetupDlg dlg;
    dlg.SetDevice(*zq);
    c.before(dlg);
    messages.clear();
    c.choose(dlg);
    EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(Find<QComboBox>(dlg, "ComboPostProc")->currentIndex(), c.postProc);
    EXPECT_EQ(Find<QComboBox>(dlg, "ComboEmissMode")->currentIndex(), c.emiss);
    EXPECT_EQ(Find<QComboBox>(dlg, "ComboAmbControl")->currentIndex(), c.amb);
    EXPECT_EQ(Find<QCheckBox>(dlg, "CheckUseTrigger")->isChecked(), c.useTrigger);
  }
}

TEST_F(ZQDialogsTest, TheFocusSliderWritesOnReleaseAndWaitsForTheMotor) {
  // The instrument reports -1 from a focus write on, while its motor runs.
  RegisterSimAnswer(line.ComNumber(),
                    [this](const uint8_t* written, uint8_t* answer, int baud, int& delay, int& length) {
                      std::string text(reinterpret_cast<const char*>(written), static_cast<size_t>(length));
                      while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
                      focusFrames.push_back(text);
                      const int n = line.SimulateAnswer(written, answer, baud, delay, length);
                      if (text.rfind("FC=", 0) == 0) zq->ZQSimulation()->SetNumber(R::FocusControl, -1);
                      return n;
                    });
  auto count = [this](const std::string& text) {
    return std::count(focusFrames.begin(), focusFrames.end(), text);
  };
  TZQSetupDlg dlg;
  dlg.SetDevice(*zq);
  dlg.show();
  auto* slider = Find<QSlider>(dlg, "SliderFocus");
  EXPECT_EQ(slider->minimum(), 20);
  EXPECT_EQ(slider->maximum(), 157);
  EXPECT_EQ(slider->tickInterval(), 34);
  EXPECT_TRUE(dlg.findChild<QTabWidget*>()->isTabVisible(2));

  slider->setValue(57);
  dlg.FocusReleased(slider->value());
  EXPECT_FALSE(slider->isEnabled());
  EXPECT_TRUE(dlg.FocusFollowed());
  ASSERT_TRUE(QTest::qWaitFor([&] { return zq->Number(R::FocusControl) < 0; }, 5000)) << "read again";
  EXPECT_EQ(count("FC=0.57"), 1);
  EXPECT_FALSE(slider->isEnabled()) << "the motor still runs";
  dlg.findChild<QTabWidget*>()->setCurrentIndex(2);
  QTest::qWait(20);
  SaveArtefact(&dlg, "zq_setup_dialog_focus_moving");
  const auto firstReads = count("?FC");
  zq->ZQSimulation()->SetNumber(R::FocusControl, 0.57);
  ASSERT_TRUE(QTest::qWaitFor([&] { return slider->isEnabled(); }, 5000)) << "asked again until it stood";
  EXPECT_GT(count("?FC"), firstReads);
  EXPECT_EQ(slider->value(), 57);
  EXPECT_FALSE(dlg.FocusFollowed());
  EXPECT_FALSE(zq->OnFocusControlFinished);

  // Closed while a re-read runs: nothing calls into the dialog afterwards.
  {
    TZQSetupDlg closing;
    closing.SetDevice(*zq);
    const auto reads = count("?FC");
    closing.FocusReleased(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("?FC") > reads; }, 5000));
    closing.reject();
    EXPECT_FALSE(zq->OnFocusControlFinished);
  }
  const auto reads = count("?FC");
  QTest::qWait(3 * TZQFocusSlider::RereadDelayMs);
  EXPECT_EQ(count("?FC"), reads) << "no re-read once the dialog closed";
}

TEST_F(ZQDialogsTest, AFocusRangeWithoutSpanHidesThePage) {
  TAsciiRecord r = zq->RecordCopy();
  r.SetNumber(R::FocusRange, 1.0, 0);
  r.SetNumber(R::FocusRange, 1.0, 1);
  zq->SetSection(TAsciiSection::Identity, r.CopySection(TAsciiSection::Identity));
  TZQSetupDlg dlg;
  dlg.SetDevice(*zq);
  EXPECT_FALSE(dlg.findChild<QTabWidget*>()->isTabVisible(2));
}

TEST_F(ZQDialogsTest, FactoryDefaultDisablesTheDialogAndACloseWaitsForIt) {
  zq->SetEmissivity(0.5f);
  TZQSetupDlg dlg;
  dlg.SetDevice(*zq);
  dlg.show();
  ASSERT_EQ(Find<TFEdit>(dlg, "EditEmissivity")->Value(), 0.5);
  bool enabledMeanwhile = true;
  int writersMeanwhile = 0;
  // A timer runs while the dialog waits for the instrument.
  QTimer::singleShot(50, &dlg, [&] {
    enabledMeanwhile = dlg.isEnabled();
    writersMeanwhile = zq->ActiveSetupWriters;
    dlg.reject();
  });
  const size_t before = wire.Count();
  Find<QPushButton>(dlg, "ButtonFactoryDefault")->click();
  EXPECT_FALSE(enabledMeanwhile);
  EXPECT_EQ(writersMeanwhile, 1) << "the close came while the writer ran";
  EXPECT_EQ(zq->ActiveSetupWriters, 0);
  EXPECT_EQ(wire.Texts(before).front(), "XF");
  EXPECT_EQ(dlg.result(), QDialog::Rejected) << "the close followed";
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(Find<TFEdit>(dlg, "EditEmissivity")->Value(), 0.95) << "the instrument as read again";
  EXPECT_TRUE(dlg.isEnabled());
}

TEST_F(ZQDialogsTest, SetupFilesHoldTheSetupAloneAndRoundTripByteForByte) {
  TGuiTempFolder dir;
  TZQSetupDlg dlg;
  dlg.SetDevice(*zq);
  ASSERT_TRUE(dlg.SaveToFile((dir.path / "kiln").string()));
  auto bytesOf = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}};
  };
  const std::vector<uint8_t> bytes = bytesOf(dir.path / "kiln.dszq");
  ASSERT_EQ(bytes.size(), 48u + 140u);
  TSetupFileHeader header;
  ASSERT_TRUE(TSetupFileHeader::Decode(bytes, header));
  EXPECT_EQ(header.BlockSize, (std::array<uint32_t, 4>{0, 140, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 48 + 8, bytes.begin() + 48 + 12),
            (std::vector<uint8_t>{0x00, 0x96, 0x00, 0x00}))
      << "38400 baud";
  EXPECT_EQ(bytes[48 + 85], 6);
  EXPECT_EQ(std::string(bytes.begin() + 48 + 86, bytes.begin() + 48 + 92), "TIXTEC");

  // Another setup loads without a transfer, keeps the address, and saves
  // as it came.
  TAsciiRecord other(R::Sizes);
  other.SetSection(TAsciiSection::Setup, std::span(bytes).subspan(48));
  other.SetNumber(R::VindrelAddress, 7);
  other.SetNumber(R::Emissivity, 0.5);
  other.SetNumber(R::ValleyHoldTime, 2.0);
  other.SetNumber(R::HoldThreshold, 0);
  ASSERT_TRUE(zq->SaveSetupBlock((dir.path / "other.dszq").string(), other.CopySection(TAsciiSection::Setup)));
  const size_t sent = wire.Count();
  EXPECT_TRUE(dlg.LoadFromFile((dir.path / "other").string()));
  EXPECT_TRUE(wire.Texts(sent).empty()) << "Load sends nothing";
  EXPECT_EQ(Find<TFEdit>(dlg, "EditEmissivity")->Value(), 0.5);
  EXPECT_EQ(Find<QComboBox>(dlg, "ComboPostProc")->currentIndex(), zpValleyHold);
  EXPECT_EQ(Find<QComboBox>(dlg, "ComboPollAddr")->currentText(), "0");
  ASSERT_TRUE(dlg.SaveToFile((dir.path / "again.dszq").string()));
  other.SetNumber(R::VindrelAddress, 0);
  ASSERT_TRUE(zq->SaveSetupBlock((dir.path / "expected.dszq").string(), other.CopySection(TAsciiSection::Setup)));
  EXPECT_EQ(bytesOf(dir.path / "again.dszq"), bytesOf(dir.path / "expected.dszq"));
  EXPECT_TRUE(messages.empty());

  // A file of another family is refused by name.
  TSetupFileHeader foreign;
  foreign.Ident = SetupFileIdent("QJ");
  const std::vector<uint8_t> setup = other.CopySection(TAsciiSection::Setup);
  const std::string name = (dir.path / "foreign.dszq").string();
  ASSERT_TRUE(WriteSetupContainer(name, foreign, {std::span<const uint8_t>(), setup, {}, {}}));
  EXPECT_FALSE(dlg.LoadFromFile(name));
  EXPECT_EQ(messages, std::vector<std::string>{"Warning: " + name + " is not a valid sensor setup file!"});
  EXPECT_EQ(Find<TFEdit>(dlg, "EditEmissivity")->Value(), 0.5) << "a refused file changes nothing";
}

TEST_F(ZQDialogsTest, TheApproximationOpensFromTheSetupAndItsResultIsShown) {
  TZQSetupDlg dlg;
  dlg.SetDevice(*zq);
  dlg.show();
  QString opened;
  WhenModal(
      [&](QWidget* w) {
        opened = w->windowTitle();
        zq->SetTransmissivity(0.8f);  // what a run would leave
        static_cast<QDialog*>(w)->accept();
      },
      &dlg);
  Find<QPushButton>(dlg, "ButtonApTransmissivity")->click();
  EXPECT_EQ(opened, "Auto Transmissivity Approximation");
  EXPECT_EQ(Find<TFEdit>(dlg, "EditTransmissivity")->text(), "0.800");
}

TEST_F(ZQDialogsTest, TheProgramOpensTheRegisteredDialogsOfTheDevice) {
  TDeviceDialogs::Clear();
  RegisterFamilyDialogs();
  EXPECT_EQ(OpenedDialogs(*zq), (std::vector<QString>{"ZQSetupDlg", "ZQMaintenanceDlg"}));
  TDeviceDialogs::Clear();
}

}  // namespace

TEST_F(ZQDialogsTest, MaintenanceForcesThroughTheBackgroundWritersAndPutsBackOnClosing) {
  const size_t before = wire.Count();
  {
    TZQMaintenanceDlg dlg;
    dlg.SetDevice(*zq);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Maintenance ZQ7KRTB2N - Loop 1 : Furnace");
    EXPECT_EQ(dlg.CurrentField()->Model().Min(), 4.0) << "a 4..20 mA output";
    dlg.findChild<QRadioButton*>("RadioCustom")->click();
    dlg.CurrentField()->SetPosition(12.0);
    ASSERT_TRUE(WaitForWrites(before, 2));
    dlg.findChild<QRadioButton*>("RadioRelayOn")->click();
    ASSERT_TRUE(WaitForWrites(before, 3));
    EXPECT_EQ(Writes(before), (std::vector<std::string>{"O=04.00", "O=12.00", "K=1"}));
    SaveArtefact(&dlg, "zq_maintenance_dialog");
    dlg.close();
  }
  ASSERT_TRUE(WaitForWrites(before, 5));
  // Two writers put current and relay back, in either order.
  std::vector<std::string> back = Writes(before);
  ASSERT_EQ(back.size(), 5u);
  std::sort(back.begin() + 3, back.end());
  EXPECT_EQ(back, (std::vector<std::string>{"O=04.00", "O=12.00", "K=1", "K=2", "O=00.00"}));
  EXPECT_EQ(zq->RelayMode(), TZQdevice::rm_no);
}

// ---------------------------------------------------------------- approximation

TEST_F(ZQDialogsTest, ApproximationStepsFromTheInternalTemperatureAndPutsTheOldValuesBack) {
  using R = TZQRecord;
  TZQEmissTransmDlg dlg(TZQEmissTransmDlg::Emissivity);
  dlg.SetDevice(*zq);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Auto Emissivity Approximation");
  EXPECT_EQ(dlg.findChild<QPushButton*>("ButtonApprox")->text(), "Run");
  EXPECT_EQ(dlg.ReferenceField()->Model().Min(), zq->Number(R::LowerLimit));
  EXPECT_EQ(dlg.ReferenceField()->Model().Max(), zq->Number(R::UpperLimit));

  // The internal temperature lies below the field's range: the ratio needs
  // no guard here, the field keeps the reference apart from it.
  const size_t before = wire.Count();
  dlg.ReferenceField()->SetValue(zq->Number(R::TempTarget) - 200);
  dlg.StartApproximation();
  EXPECT_TRUE(dlg.Running());
  auto emissivityWritten = [&] {
    for (const std::string& w : Writes(before))
      if (w.rfind("E=", 0) == 0) return true;
    return false;
  };
  ASSERT_TRUE(QTest::qWaitFor(emissivityWritten, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return zq->Number(R::Emissivity) > 0.951; }, 10000))
      << "a reading above the reference raises the emissivity";
  SaveArtefact(&dlg, "zq_approximation_dialog");
  const size_t closing = wire.Count();
  dlg.reject();
  EXPECT_FALSE(dlg.Running());
  const std::vector<std::string> after = Writes(closing);
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back(), "E=0.950") << "the old value goes back last";
  EXPECT_FLOAT_EQ(zq->Emissivity(), 0.95f);
}

TEST(ZQApproximationTexts, TheEndsAreFixedTextsWithTheFamilyLimits) {
  struct Case {
    std::vector<double> readings;
    std::string text;
  };
  // Reference 1000, internal temperature 30, emissivity 1.1.
  const Case cases[] = {
      {{1000, 1000}, "Temperature in Tolerance!"},
      {{2000}, "Aborted ! (Limits: 0.10 to 1.15)"},
  };
  for (const Case& c : cases) {
    TApproximation a(1000, 30, false, 1.1, ZQEmissTransm.Emissivity);
    for (double r : c.readings) a.Step(r);
    ASSERT_TRUE(a.Done()) << c.text;
    EXPECT_EQ(ZQEmissTransm.Ended(nullptr, a), c.text);
  }
}

TEST_F(ZQDialogsTest, TransmissivityModeTakesItsTextsFromTheSharedSection) {
  TGuiTempFolder dir;
  TIniFile lng((dir.path / "Deutsch.lng").string());
  lng.WriteString("EmissTransmDlg", "Caption2", "Transmissionsgrad");
  lng.WriteString("EmissTransmDlg", "Transmissivity", "Transmission:");
  TZQEmissTransmDlg dlg(TZQEmissTransmDlg::Transmissivity);
  dlg.SetLngFile(&lng);
  dlg.SetDevice(*zq);
  EXPECT_EQ(dlg.windowTitle(), "Transmissionsgrad");
  EXPECT_EQ(dlg.findChild<QLabel*>("LabelValue")->text(), "Transmission:");
}

// Every control that carries a text has it in the dialog's table, so that a
// language file written from the tables translates the whole dialog.
TEST(ZQDialogTexts, EveryControlTextIsInItsTable) {
  TZQSetupDlg setup;
  TZQMaintenanceDlg maintenance;
  TZQEmissTransmDlg approximation(TZQEmissTransmDlg::Emissivity);
  ExpectEveryControlTextInItsTable({{&setup, &ZQSetupDlgTexts},
                                    {&maintenance, &ZQMaintenanceDlgTexts},
                                    {&approximation, &ZQEmissTransmDlgTexts}});
}
