#include "GuiTestSupport.h"
#include "SystemSetupTestLine.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QLineEdit>
#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <fstream>

#include "app/Language.h"
#include "app/gui/MainForm.h"
#include "app/gui/Program.h"
#include "app/gui/SystemSetupDlg.h"
#include "recording/IniFile.h"
#include "support/DemoConfig.h"
#include "recording/TrackList.h"
#include "recording/NexTracks.h"
#include "views/ListStringGrid.h"
#include "views/NexDigitView.h"
#include "views/controls/QtTextMetrics.h"
#include "views/vfDigitView.h"
#include "views/QtListGrid.h"

using namespace cfgtest;

namespace {

struct TSetupDlgFixture : TSetupFixture {
  std::vector<std::string> Messages;
  std::unique_ptr<TSystemSetupDlg> dlg;

  void SetUp() override {
    TSetupFixture::SetUp();
    SetMessageBoxHandler([this](const std::string& text, const std::string&, int) {
      Messages.push_back(text);
      return idOK;
    });
  }
  void TearDown() override { SetMessageBoxHandler(nullptr); }

  void Open() {
    dlg = std::make_unique<TSystemSetupDlg>(Line(), host, lock, data, [this](TTrackList* l) {
      std::erase_if(host.Lists, [l](const auto& p) { return p.get() == l; });
    }, false);
    dlg->show();
  }
  QTabWidget* Tabs() const { return dlg->findChild<QTabWidget*>("pcSystemSetup"); }
  // Types text into a devices cell and leaves it.
  bool TypeIntoDeviceCell(int c, int r, const QString& text) {
    dlg->EditCell(dlg->DevicesView(), c, r);
    auto* edit = qobject_cast<QLineEdit*>(dlg->CellEditor());
    if (!edit) return false;
    edit->setText(text);
    return dlg->CommitEditor();
  }
};

constexpr int FirstDeviceRow = 2;
constexpr int LoWarnCol = DeviceFixedColumns + 1;

}  // namespace

TEST_F(TSetupDlgFixture, TabsShownWithinTheirBoundsOnTheSimulatedLine) {
  Open();
  EXPECT_LE(dlg->width(), 900);
  EXPECT_LE(dlg->height(), 500);
  ASSERT_EQ(Tabs()->count(), 3);  // the user configuration buttons are never shown
  EXPECT_EQ(dlg->DevicesGrid().Cell(3, FirstDeviceRow), "Furnace");
  EXPECT_EQ(dlg->DevicesGrid().Cell(LoWarnCol, FirstDeviceRow), "30.0");
  EXPECT_EQ(dlg->DevicesGrid().Cell(DeviceFixedColumns + 4, FirstDeviceRow + 1), "");  // Kiln has no Tint
  const char* names[] = {"system_setup_connection", "system_setup_modules", "system_setup_passwords"};
  for (int t = 0; t < 3; ++t) {
    Tabs()->setCurrentIndex(t);
    EXPECT_EQ(Tabs()->currentIndex(), t);
    SaveArtefact(dlg.get(), names[t]);
  }
}

TEST_F(TSetupDlgFixture, LimitCellsAreCheckedAndKeepTheFocus) {
  Open();
  EXPECT_FALSE(TypeIntoDeviceCell(LoWarnCol, FirstDeviceRow, "90"));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Input must be lower than Hi-Warn(70.0)");
  ASSERT_NE(dlg->CellEditor(), nullptr);  // still editing that cell

  static_cast<QLineEdit*>(dlg->CellEditor())->setText("abc");
  EXPECT_FALSE(dlg->CommitEditor());
  EXPECT_EQ(Messages.back(), "Invalid input");

  static_cast<QLineEdit*>(dlg->CellEditor())->setText("45");
  EXPECT_TRUE(dlg->CommitEditor());
  EXPECT_EQ(dlg->DevicesGrid().Cell(LoWarnCol, FirstDeviceRow), "45.0");
  // Type and address cannot be edited.
  dlg->EditCell(dlg->DevicesView(), 1, FirstDeviceRow);
  EXPECT_EQ(dlg->CellEditor(), nullptr);

  dlg->findChild<QLineEdit*>("edLoopName")->setText("Line/A");
  emit dlg->findChild<QLineEdit*>("edLoopName")->textEdited("Line/A");
  dlg->Accept();
  EXPECT_EQ(Line().Devices(0)->Tracks()->TrackAlarms(0)[1], 45.0f);
  EXPECT_EQ(Line().DevSetupPath, (data / "Line_A Devices").string() + "/");
}

// In an active window the committed editor loses the focus to the next
// cell's editor only after it was committed: the next one stays open.
TEST_F(TSetupDlgFixture, NextCellsEditorStaysOpenInAnActiveWindow) {
  Open();
  dlg->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
  EXPECT_TRUE(TypeIntoDeviceCell(LoWarnCol, FirstDeviceRow, "25"));
  dlg->EditCell(dlg->DevicesView(), LoWarnCol - 1, FirstDeviceRow);
  auto* edit = qobject_cast<QLineEdit*>(dlg->CellEditor());
  ASSERT_NE(edit, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg->CellEditor(), edit);
  edit->setText("15");
  EXPECT_TRUE(dlg->CommitEditor());
  EXPECT_EQ(dlg->DevicesGrid().Cell(LoWarnCol - 1, FirstDeviceRow), "15.0");
  EXPECT_EQ(dlg->DevicesGrid().Cell(LoWarnCol, FirstDeviceRow), "25.0");
}

TEST_F(TSetupDlgFixture, CheckTextsComeFromTheLanguageFile) {
  WriteFile(temp.path / "de.lng", "[Messages]\nMustBeLower=Eingabe muss kleiner sein als\n[SystemSetupDlg]\nHiWarn=Vorwarnung\n");
  const TIniFile lng((temp.path / "de.lng").string());
  Open();
  dlg->SetLngFile(&lng);
  EXPECT_EQ(dlg->DevicesGrid().Cell(LoWarnCol + 1, 1), "Vorwarnung");
  EXPECT_FALSE(TypeIntoDeviceCell(LoWarnCol, FirstDeviceRow, "90"));
  EXPECT_EQ(Messages.back(), "Eingabe muss kleiner sein als Vorwarnung(70.0)");
  dlg->SetLngFile(nullptr);
}

TEST_F(TSetupDlgFixture, OperatorPanelsFollowTheAdministratorPassword) {
  Open();
  QWidget* operator1 = dlg->findChild<QWidget*>("gbUser1");
  EXPECT_FALSE(operator1->isEnabled());
  auto* admin = dlg->findChild<QLineEdit*>("edPassword0");
  EXPECT_EQ(admin->echoMode(), QLineEdit::Password);
  admin->setText("secret");
  emit admin->textEdited("secret");
  EXPECT_TRUE(operator1->isEnabled());
}

TEST_F(TSetupDlgFixture, PasswordsPageNeedsTheAdministratorFromAnyPage) {
  lock.SetPassword(0, "admin");
  int asked = 0;
  lock.SetPrompt([&asked]() -> std::optional<std::string> {
    ++asked;
    return std::nullopt;
  });
  Open();
  const std::string stored = lock.StoredPassword(0);
  EXPECT_TRUE(dlg->findChild<QLineEdit*>("edPassword0")->text().isEmpty());  // never shown
  Tabs()->setCurrentIndex(TSystemSetupDlg::tabModules);
  EXPECT_EQ(Tabs()->currentIndex(), TSystemSetupDlg::tabConnection);
  lock.Grant(arAdministrator);
  Tabs()->setCurrentIndex(TSystemSetupDlg::tabModules);
  lock.Revoke();
  ASSERT_EQ(Tabs()->currentIndex(), TSystemSetupDlg::tabModules);
  Tabs()->setCurrentIndex(TSystemSetupDlg::tabPasswords);  // leaving the modules is free, entering here is not
  EXPECT_EQ(Tabs()->currentIndex(), TSystemSetupDlg::tabModules);
  EXPECT_EQ(asked, 2);
  dlg->Accept();
  EXPECT_EQ(lock.StoredPassword(0), stored);
}

TEST_F(TSetupDlgFixture, RecordButtonCellsToggleAndModuleCountAddsRows) {
  Open();
  Tabs()->setCurrentIndex(TSystemSetupDlg::tabModules);
  auto* count = dlg->findChild<QSpinBox*>("seModuleCount");
  ASSERT_EQ(count->value(), 3);
  count->setValue(4);
  EXPECT_EQ(dlg->ModulesGrid().Cell(2, 4), "Loop 1 Statistics 4");
  dlg->EditCell(dlg->ModulesView(), 5, 4);
  EXPECT_EQ(dlg->ModulesGrid().Cell(5, 4), "yes");
  dlg->Accept();
  EXPECT_EQ(host.Lists.size(), 4u);
  ASSERT_EQ(host.Buttons.size(), 2u);
  EXPECT_EQ(host.Buttons[1].ListIdx, 3);
}

// The command on the running demo: the loop's new name, two modules (the
// "Save Tracks Contents" menu follows) and limits typed for the first
// instrument, which its track takes and its digital view shows in the
// colour of the new alarm state.
TEST(MainSystemSetup, CommandAppliesNameModulesAndLimitsToTheRunningLoop) {
  TTempFolder home;
  setenv("HOME", home.path.c_str(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");
  unsetenv("XDG_CONFIG_HOME");
  fs::create_directories(home.path / "app");
  const fs::path data = TFolders::DefaultDataPath("zentavovindrel");
  SetMessageBoxHandler([](const std::string&, const std::string&, int buttons) {
    return buttons == mbOK ? int(idOK) : int(idNo);
  });
  auto program = std::make_unique<TProgram>(TFolders(home.path / "app", "zentavovindrel", data),
                                            DemoConfigArgs(data));
  program->Show();
  TMainForm& form = program->MainForm();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !form.ComSockets().empty() && form.ComSockets().front()->PollDynamicData(); }, 60000));
  TvfDigitView* view = nullptr;
  for (TViewForm* v : form.ViewForms())
    if (auto* d = qobject_cast<TvfDigitView*>(v); d && d->DigitView()->Logic().ListIdx() == 0) view = d;
  ASSERT_NE(view, nullptr);
  TCustomDigitView& digit = view->DigitView()->Logic();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !digit.Text().empty(); }, 20000));
  ASSERT_NE(digit.AlarmLevel(), int(asAlarmLow));

  QAction* command = form.findChild<QAction*>("acSystemSetup");
  ASSERT_TRUE(command && command->isEnabled());
  // Typed from the top down, each limit keeps the order with its neighbours.
  const TTrackAlarms limits = {99000, 99100, 99200, 99300};
  bool shown = false, typed = true;
  WhenModal([&](QWidget* w) {
    auto* dlg = qobject_cast<TSystemSetupDlg*>(w);
    if (!dlg) {
      w->close();
      return;
    }
    shown = true;
    auto* name = dlg->findChild<QLineEdit*>("edLoopName");
    name->setText("Hall 2");
    emit name->textEdited("Hall 2");
    for (int i = 3; i >= 0; --i) {
      dlg->EditCell(dlg->DevicesView(), DeviceFixedColumns + i, 2);
      auto* edit = qobject_cast<QLineEdit*>(dlg->CellEditor());
      if (!edit) {
        typed = false;
        break;
      }
      edit->setText(QString::number(limits[i]));
      typed = typed && dlg->CommitEditor();
    }
    dlg->findChild<QTabWidget*>("pcSystemSetup")->setCurrentIndex(TSystemSetupDlg::tabModules);
    dlg->findChild<QSpinBox*>("seModuleCount")->setValue(2);
    dlg->Accept();
  });
  command->trigger();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(typed);
  TNexComSocket& line = *form.ComSockets().at(0);
  EXPECT_EQ(line.Caption, "Hall 2");
  ASSERT_EQ(form.TrackLists().size(), 2u);
  QMenu* saveMenu = form.findChild<QAction*>("acSaveTracksContents")->menu();
  ASSERT_NE(saveMenu, nullptr);
  EXPECT_EQ(saveMenu->actions().size(), 2);

  EXPECT_EQ(line.Devices(0)->Tracks()->TrackAlarms(0), limits);
  EXPECT_NE(line.Devices(1)->Tracks()->TrackAlarms(0), limits);
  // Every value lies below the new alarm low.
  ASSERT_TRUE(QTest::qWaitFor([&] { return digit.AlarmLevel() == int(asAlarmLow); }, 10000));
  const TColor low = digit.AlarmColors()[asAlarmLow];
  EXPECT_EQ(low, form.AlarmColor(asAlarmLow));
  EXPECT_EQ(digit.ValueColor(), low);
  QTest::qWait(300);  // a repaint
  const QImage shot = view->DigitView()->ValueArea()->grab().toImage();
  SaveArtefact(shot, "system_setup_limits_in_view");
  int pixels = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) pixels += FromQColor(shot.pixelColor(x, y)) == low;
  EXPECT_GT(pixels, 10) << "the value is drawn in the alarm-low colour";
  program.reset();
  SetMessageBoxHandler(nullptr);
}
