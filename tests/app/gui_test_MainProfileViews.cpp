// The thermo profile and the diagnostic window in the main window: their
// commands on the simulated default line, and a configuration that keeps
// the profile but not the diagnostic window.

#include "app/gui/MainForm.h"
#include "app/gui/Program.h"

#include "GuiTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "app/gui/MsgBoxes.h"
#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "support/DemoConfig.h"
#include "views/CustomScrollingImage.h"
#include "views/Diagnostic.h"
#include "views/ListStringGrid.h"
#include "views/OrbScrollingImage.h"
#include "views/vfDiagnostic.h"
#include "views/vfScrollingImage.h"

namespace fs = std::filesystem;

namespace {

class MainProfileViews : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("HOME", home_.path.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("XDG_CONFIG_HOME");
    setenv("XDG_DATA_HOME", (home_.path / "share").c_str(), 1);
    setenv("XDG_DATA_DIRS", (home_.path / "share").c_str(), 1);
    fs::create_directories(home_.path / "app");
    data_ = TFolders::DefaultDataPath("zentavovindrel");
    std::vector<std::string> args = DemoConfigArgs(data_);
    args.push_back("/DIAG");
    program_ = std::make_unique<TProgram>(TFolders(home_.path / "app", "zentavovindrel", data_), std::move(args));
    SetMessageBoxHandler([](const std::string&, const std::string&, int buttons) {
      return buttons == mbOK ? int(idOK) : int(idNo);
    });
    QObject::connect(&dismiss_, &QTimer::timeout, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<THistoryBox*>(w); box && box->isVisible()) box->reject();
    });
    dismiss_.start(50);
    program_->Show();
    // The demo: three simulated instruments, polled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !Form().ComSockets().empty() && Form().ComSockets().front()->PollDynamicData(); }, 60000));
  }
  void TearDown() override {
    program_.reset();
    SetMessageBoxHandler(nullptr);
  }
  TMainForm& Form() { return program_->MainForm(); }
  template <class T>
  std::vector<T*> Windows() {
    std::vector<T*> v;
    for (TViewForm* w : Form().ViewForms())
      if (auto* t = qobject_cast<T*>(w)) v.push_back(t);
    return v;
  }

  TTempFolder home_;
  fs::path data_;
  std::unique_ptr<TProgram> program_;
  QTimer dismiss_;
};

}  // namespace

TEST_F(MainProfileViews, ThermoProfileCommandBindsAColumnPerInstrument) {
  TMainForm& f = Form();
  QAction* command = f.Action("acTemperatureProfileView");
  ASSERT_TRUE(command->isEnabled());
  command->trigger();
  ASSERT_EQ(Windows<TvfScrollingImage>().size(), 1u);
  TvfScrollingImage* view = Windows<TvfScrollingImage>().front();
  view->resize(520, 360);
  const TCustomScrollingImage& g = view->ScrollingImage()->Logic();
  TTrackList* first = f.TrackLists().front();
  ASSERT_EQ(g.IndexMask().size(), static_cast<size_t>(first->ListCount()));
  EXPECT_EQ(g.TrackList(), first);
  // The axis spans the instruments' display ranges of their first value.
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i < first->ListCount(); ++i) {
    const auto* d = dynamic_cast<const TNexCustomDevice*>(first->Sets(i)->RootSource());
    ASSERT_NE(d, nullptr);
    lo = std::min<double>(lo, d->RangeMin[0]);
    hi = std::max<double>(hi, d->RangeMax[0]);
  }
  EXPECT_EQ(g.Axis().Origin(), lo);
  EXPECT_EQ(g.Axis().EndVal(), hi);
  const int before = first->Sets(first->ListCount() - 1)->EntryCount();
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->Sets(first->ListCount() - 1)->EntryCount() > before + 3; }, 20000));
  QCoreApplication::processEvents();
  bool drawn = false;
  for (int c = 0; c < g.PixelCount(); ++c) drawn |= g.Pixel(c, TCustomScrollingImage::Rows - 1) != 0;
  EXPECT_TRUE(drawn) << "the newest row shows the instruments";
  SaveArtefact(view, "main-thermo-profile");
}

TEST_F(MainProfileViews, DiagnosticShowsTheLinesCountersAndLogsInTheDataFolder) {
  TMainForm& f = Form();
  QAction* diagnostic = f.Action("mDiagnostic");
  ASSERT_TRUE(diagnostic->isVisible());
  ASSERT_TRUE(diagnostic->isEnabled());
  diagnostic->trigger();
  ASSERT_EQ(Windows<TvfDiagnostic>().size(), 1u);
  TvfDiagnostic* view = Windows<TvfDiagnostic>().front();
  EXPECT_EQ(fs::path(view->Logic().LogFile()).parent_path(), data_);
  {
    SCOPED_TRACE("the view setup menu leaves out a window with nothing to set up");
    for (QMenu* m : f.findChildren<QMenu*>())
      if (m->actions().contains(f.Action("mViewSetup"))) emit m->aboutToShow();
    QMenu* setups = f.findChild<QMenu*>("mViewSetupMenu");
    ASSERT_NE(setups, nullptr);
    ASSERT_FALSE(setups->actions().isEmpty()) << "the default views are listed";
    for (QAction* item : setups->actions()) EXPECT_FALSE(item->text().contains(view->windowTitle()));
  }
  TNexComSocket* line = f.ComSockets().front();
  ASSERT_TRUE(QTest::qWaitFor([&] { return line->TransferCount > 10; }, 20000));
  f.Action("acPollData")->trigger();  // polling off: the counters stand still
  ASSERT_FALSE(line->PollDynamicData());
  QTest::qWait(1500);
  view->Tick();
  const TListStringGrid& grid = view->Grid();
  const int sets = f.TrackLists().front()->ListCount();
  ASSERT_EQ(grid.RowCount(), 20 + 9 + 2 + sets);
  EXPECT_EQ(grid.Cell(0, 27), "TransferCount");
  EXPECT_EQ(grid.Cell(1, 27), std::to_string(line->TransferCount.load()));
  EXPECT_EQ(grid.Cell(1, 21), std::to_string(line->ThreadList.Count()));
  EXPECT_EQ(grid.Cell(1, 22), std::to_string(line->TransferThreadCount()));
  SaveArtefact(view, "main-diagnostic");
}

TEST_F(MainProfileViews, TheConfigurationKeepsTheProfileNotTheDiagnostic) {
  TMainForm& f = Form();
  f.Action("acTemperatureProfileView")->trigger();
  f.Action("mDiagnostic")->trigger();
  TvfScrollingImage* view = Windows<TvfScrollingImage>().front();
  view->ScrollingImage()->Logic().SetInterval(750);
  const fs::path cfg = data_ / "Configurations" / "profile.cfg";
  f.SetCfgFile(cfg.string());
  f.Config().SaveToCfgFile();
  TIniFile saved(cfg.string());
  const std::string section = view->ComponentName().toStdString();
  ASSERT_TRUE(saved.SectionExists(section));
  EXPECT_FALSE(saved.SectionExists("vfDiagnostic"));
  std::map<std::string, std::string> keys;
  for (const std::string& k : saved.ReadSection(section)) keys[k] = saved.ReadString(section, k);

  ASSERT_TRUE(f.Config().LoadFromCfgFile());
  EXPECT_TRUE(Windows<TvfDiagnostic>().empty());
  ASSERT_EQ(Windows<TvfScrollingImage>().size(), 1u);
  TvfScrollingImage* loaded = Windows<TvfScrollingImage>().front();
  EXPECT_EQ(loaded->ScrollingImage()->Logic().Interval(), 750u);
  EXPECT_EQ(loaded->ScrollingImage()->Logic().TrackList(), f.TrackLists().front());
  TIniFile again((data_ / "again.cfg").string());
  loaded->WriteToIni(again, section);
  std::map<std::string, std::string> back;
  for (const std::string& k : again.ReadSection(section)) back[k] = again.ReadString(section, k);
  EXPECT_EQ(back, keys);
}
