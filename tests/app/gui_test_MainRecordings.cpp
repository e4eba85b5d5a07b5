// Recordings in the main window: a graph of the simulated line, a recording
// of the headless program loaded into a graph, and a list saved with an
// edited comment.

#include "app/gui/MainForm.h"
#include "app/gui/Program.h"

#include "GuiTestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include "app/gui/MsgBoxes.h"
#include "recording/IniFile.h"
#include "support/DemoConfig.h"
#include "recording/TrackFile.h"
#include "recording/TrackList.h"
#include "views/NexGraph.h"
#include "views/TrackFileDialog.h"
#include "views/vfGraph.h"

namespace fs = std::filesystem;

namespace {

class MainRecordings : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("HOME", home_.path.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("XDG_CONFIG_HOME");
    // A copy installed on this machine must not lend its resources.
    setenv("XDG_DATA_HOME", (home_.path / "share").c_str(), 1);
    setenv("XDG_DATA_DIRS", (home_.path / "share").c_str(), 1);
    fs::create_directories(home_.path / "app");
    data_ = TFolders::DefaultDataPath("zentavovindrel");
    program_ = std::make_unique<TProgram>(TFolders(home_.path / "app", "zentavovindrel", data_),
                                          DemoConfigArgs(data_));
    // Boxes are answered: OK, or No to questions (no configuration is saved).
    SetMessageBoxHandler([this](const std::string& text, const std::string&, int buttons) {
      Messages.push_back(text);
      return buttons == mbOK ? int(idOK) : int(idNo);
    });
    // A communication error the loaded machine causes must not hold the
    // test in its modal history box.
    QObject::connect(&dismiss_, &QTimer::timeout, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<THistoryBox*>(w); box && box->isVisible()) box->reject();
    });
    dismiss_.start(50);
    program_->Show();
    // The demo's views come with the configuration.
    ASSERT_TRUE(QTest::qWaitFor([&] { return LogHas("nach LoadFromCfgFile"); }, 20000));
  }
  void TearDown() override {
    program_.reset();
    SetMessageBoxHandler(nullptr);
  }
  bool LogHas(const std::string& line) const {
    std::ifstream in(data_ / "Program.log.txt");
    for (std::string l; std::getline(in, l);)
      if (l == line) return true;
    return false;
  }
  TMainForm& Form() { return program_->MainForm(); }
  TvfGraph* FirstGraph(bool loaded = false) {
    for (TViewForm* v : Form().ViewForms())
      if (auto* g = qobject_cast<TvfGraph*>(v); g && (g->OwnedTrackList() != nullptr) == loaded) return g;
    return nullptr;
  }

  TTempFolder home_;
  fs::path data_;
  std::unique_ptr<TProgram> program_;
  std::vector<std::string> Messages;
  QTimer dismiss_;
};

bool PenHasPoints(TvfGraph* g) {
  const TPenList& pens = g->Graph()->Plot().Pens();
  for (int i = 0; i < pens.Count(); ++i)
    if (pens[i].Points().size() > 2) return true;
  return false;
}

}  // namespace

TEST_F(MainRecordings, LiveGraphAndALoadedRecording) {
  TMainForm& f = Form();
  // The default views, made when the scan is ready, hold a graph.
  ASSERT_TRUE(QTest::qWaitFor([&] { return FirstGraph() != nullptr; }, 30000));
  TvfGraph* live = FirstGraph();
  EXPECT_EQ(live->Graph()->Plot().TrackList(), f.TrackLists().front());
  EXPECT_TRUE(QTest::qWaitFor([&] { return PenHasPoints(live); }, 30000));
  SaveArtefact(live, "app_graph_live_simulated_line");

  const fs::path recording = home_.path / "cli.trk";
  QProcess cli;
  cli.start(VINDREL_CLI_PROGRAM,
            {"poll", "--sim", "2", "--count", "50", "--record", QString::fromStdString(recording.string())});
  ASSERT_TRUE(cli.waitForFinished(120000));
  ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();

  const int listsBefore = TTrackList::LiveCount();
  f.SetTrackFileRunner([&](QFileDialog& d) {
    d.selectFile(QString::fromStdString(recording.string()));
    return true;
  });
  f.LoadRecordedTracks();
  TvfGraph* loaded = FirstGraph(true);
  ASSERT_NE(loaded, nullptr) << (Messages.empty() ? "" : Messages.back());
  TTrackList* list = loaded->OwnedTrackList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(TTrackList::LiveCount(), listsBefore + 1);
  EXPECT_EQ(list->GetCaption(), "cli.trk");
  ASSERT_EQ(list->ListCount(), 2);
  TGraphPlot& plot = loaded->Graph()->Plot();
  EXPECT_EQ(plot.Pens().Count(), 2);  // one pen per set
  EXPECT_EQ(plot.Title.Caption, "cli.trk");
  double first = 0, last = 0;
  ASSERT_TRUE(TrackListTimeSpan(*list, first, last));
  EXPECT_LE(plot.XAxis().DataOrigin(), first);
  EXPECT_GE(plot.XAxis().DataEnd(), last - 1e-9);
  QTest::qWait(50);
  EXPECT_TRUE(PenHasPoints(loaded));
  SaveArtefact(loaded, "app_graph_loaded_recording");

  // Its list belongs to no configuration: no name to bind on reading.
  TIniFile ini((home_.path / "views.cfg").string());
  loaded->WriteToIni(ini, "vfGraph");
  EXPECT_FALSE(ini.ValueExists("vfGraph", "TrackList"));
  EXPECT_EQ(ini.ReadInteger("vfGraph", "PenCount"), 2);

  loaded->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TTrackList::LiveCount(), listsBefore);

  // Not a track file: the read error, and nothing opens.
  std::ofstream(home_.path / "bad.trk") << "no recording";
  f.SetTrackFileRunner([&](QFileDialog& d) {
    d.selectFile(QString::fromStdString((home_.path / "bad.trk").string()));
    return true;
  });
  Messages.clear();
  f.LoadRecordedTracks();
  EXPECT_EQ(FirstGraph(true), nullptr);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "File Read Error !");
  EXPECT_EQ(TTrackList::LiveCount(), listsBefore);
}

TEST_F(MainRecordings, SaveWithAnEditedComment) {
  TMainForm& f = Form();
  TTrackList* list = f.TrackLists().front();
  const fs::path file = home_.path / "saved.trk";
  f.SetTrackFileRunner([&](QFileDialog& d) {
    auto* memo = d.findChild<QPlainTextEdit*>("TrackFileMemo");
    EXPECT_NE(d.findChild<QWidget*>("MemoPanel"), nullptr);
    if (!memo) return false;
    memo->setPlainText("Kiln 3\nafter repair");
    memo->document()->setModified(true);
    d.selectFile(QString::fromStdString(file.string()));
    static_cast<TSaveTrackFileDialog&>(d).done(QDialog::Accepted);
    return true;
  });
  f.SaveTracksOf(0);
  EXPECT_EQ(list->FileMemo, (std::vector<std::string>{"Kiln 3", "after repair"}));
  TTrackFile read(file.string());
  ASSERT_EQ(read.ReadHeader(), tfOk);
  ASSERT_EQ(read.Lines.size(), 3u);
  EXPECT_EQ(read.Lines[1], "Kiln 3");
  EXPECT_EQ(read.Lines[2], "after repair");

  // A folder that cannot be written: the operator is told.
  Messages.clear();
  f.SetTrackFileRunner([&](QFileDialog& d) {
    d.selectFile(QString::fromStdString((home_.path / "missing" / "x.trk").string()));
    return true;
  });
  f.SaveTracksOf(0);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("cannot be written"), std::string::npos);
}
