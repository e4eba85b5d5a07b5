// The video window on two simulated lines with a camera instrument each:
// the cameras it switches, the synthetic camera's frames with the text in
// them, grabs, and a platform without video.

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QImageReader>
#include <QTest>

#include <algorithm>
#include <memory>

#include "../../app/GuiTestSupport.h"
#include "../ViewsCoreFixture.h"
#include "../ViewsTestSupport.h"
#include "app/Language.h"
#include "app/gui/QtUiDispatcher.h"
#include "bus/NexComSocket.h"
#include "families/zq/ZQdevice.h"
#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "serial/NexCommSimulation.h"
#include "views/video/OrbVideoView.h"
#include "views/video/SyntheticVideoSource.h"
#include "views/video/VideoBackend.h"
#include "views/video/VideoViewSetupDlg.h"
#include "views/video/vfVideoView.h"

namespace {

class TVideoHost : public TTestHost {
public:
  std::vector<TNexComSocket*> Lines() const override { return LineList; }
  std::string ImagesFolder() const override { return Images; }
  void WriteLog(const std::string& line) override { Log.push_back(line); }
  std::vector<TNexComSocket*> LineList;
  std::string Images;
  std::vector<std::string> Log;
};

// Every frame the program puts on the lines, in the order they went out.
struct TWireLog {
  struct TFrame {
    int Line;
    std::string Text;
  };
  std::vector<TFrame> Frames;
  void Attach(TNexComSocket& line, int tag) {
    line.OnOpenCom = [this, &line, tag](TNexComPort*) {
      RegisterSimAnswer(line.ComNumber(), [this, &line, tag](const uint8_t* written, uint8_t* answer, int baud,
                                                             int& delay, int& length) {
        std::string text(reinterpret_cast<const char*>(written), static_cast<size_t>(length));
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
          text.pop_back();
        Frames.push_back({tag, text});
        return line.SimulateAnswer(written, answer, baud, delay, length);
      });
    };
  }
  // Where the camera switch `text` went on line `tag` from frame `from` on, or -1.
  int Find(int tag, const std::string& text, std::size_t from = 0) const {
    for (std::size_t i = from; i < Frames.size(); ++i)
      if (Frames[i].Line == tag && Frames[i].Text.find(text) != std::string::npos &&
          Frames[i].Text.find('?') == std::string::npos)
        return static_cast<int>(i);
    return -1;
  }
};

class VideoWindow : public testing::Test {
protected:
  void SetUp() override {
    installQtUiDispatcher();
    TZQdevice::Register();
    if (!CommSimulationSelected())
      SelectCommSimulation(true);
    unsetenv(VideoBackendVariable);
    SetMessageBoxHandler([this](const std::string& text, const std::string& title, int) {
      Messages.push_back(title + ": " + text);
      return idOK;
    });
    for (int i = 0; i < 2; ++i) {
      TNexComSocket& line = *Lines[i];
      line.SetComNumber(31 + i);
      line.Caption = "Loop " + std::to_string(i + 1);
      line.BaudRateFixed = true;
      line.SetBaudRate(br38400);
      TZQdevice::PutInstruments(line, 1);
      Lists[i]->SetComponentName("TrackList" + std::to_string(i + 1));
      line.SetTrackList(Lists[i].get());
      Wire.Attach(line, i);
      line.SetOpen(true);
      line.SetScan(smScanConfig);
    }
    for (auto& line : Lines) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return line->ScanDone.IsSet(); }, 60000)) << "the scan did not end";
      line->CustomizeTrackList();
      ASSERT_TRUE(line->Devices(0)->HasVideo);
      host.LineList.push_back(line.get());
    }
    host.Lists = {Lists[0].get(), Lists[1].get()};
    host.Images = Images.File("");
    area.resize(1000, 800);
    area.show();
  }
  void TearDown() override {
    area.closeAllSubWindows();
    QCoreApplication::processEvents();
    for (auto& line : Lines)
      line->SetOpen(false);
    SetMessageBoxHandler(nullptr);
  }

  TvfVideoView* Open(int set = 0) {
    TvfVideoView* v = TvfVideoView::CreateNew(&area, &host, 0, set);
    v->resize(700, 560);
    return v;
  }

  std::unique_ptr<TNexComSocket> Lines[2] = {std::make_unique<TNexComSocket>(), std::make_unique<TNexComSocket>()};
  std::unique_ptr<TTrackList> Lists[2] = {std::make_unique<TTrackList>(), std::make_unique<TTrackList>()};
  TWireLog Wire;
  TVideoHost host;
  TTempDir Images;
  QMdiArea area;
  std::vector<std::string> Messages;
};

TVideoFrame FrameOf(const QImage& image) {
  TVideoFrame f;
  f.Width = image.width();
  f.Height = image.height();
  f.Rgb = RgbBytes(image);
  return f;
}

TEST_F(VideoWindow, BindingSwitchesTheCameraOnAndFramesCarryTheText) {
  const std::size_t before = Wire.Frames.size();
  TvfVideoView* view = Open();
  TOrbVideoView* video = view->VideoView();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Wire.Find(0, "VI=1", before) >= 0; }, 10000)) << "no VI=1";
  EXPECT_EQ(Wire.Find(1, "VI=", before), -1) << "the other line is left alone";
  ASSERT_NE(dynamic_cast<TSyntheticVideoSource*>(video->Source()), nullptr) << "simulated line: synthetic camera";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !video->Shown().isNull(); }, 10000));
  TCustomVideoView& logic = video->Logic();
  logic.SetShow(false, false, true);
  TOsdSettings osd = logic.Osd();
  osd.Top = 100;
  logic.SetOsd(osd);

  // Two grabs asked together are served by two frames, in order.
  std::vector<QImage> grabs;
  video->Grab([&](const QImage& f) { grabs.push_back(f); });
  video->Grab([&](const QImage& f) { grabs.push_back(f); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return grabs.size() == 2; }, 10000));
  const std::uint64_t a = TSyntheticVideoSource::SequenceOf(FrameOf(grabs[0]));
  const std::uint64_t b = TSyntheticVideoSource::SequenceOf(FrameOf(grabs[1]));
  EXPECT_LT(a, b);
  // The text is in the picture: its background at its place.
  EXPECT_EQ(grabs[0].pixelColor(2, 102), ToQColor(logic.Osd().BkColor));
  EXPECT_EQ(grabs[0].size(), QSize(320, 240));

  // An event's picture carries the text too.
  const std::vector<std::uint8_t> expect = RgbBytes(grabs[1]);
  logic.SetAutoSaveEnabled(true);
  logic.OnStorePicture("RT");
  ASSERT_TRUE(QTest::qWaitFor([&] { return video->PendingGrabs() == 0; }, 10000));
  const std::string picture = Images.File(PictureFileName(logic.PictureCaption(), "RT", 0));
  EXPECT_TRUE(host.Log.empty()) << host.Log.front();
  QImage stored(QString::fromStdString(picture));
  ASSERT_FALSE(stored.isNull()) << picture;
  EXPECT_EQ(stored.size(), QSize(320, 240));
  // Blue where the pattern is light grey (the encoder blurs the colours at
  // the glyphs' edges).
  ASSERT_EQ(logic.Osd().BkColor, clBlue);
  const QColor bk = stored.pixelColor(2, 102);
  EXPECT_GT(bk.blue(), 150);
  EXPECT_LT(bk.red(), 100);
  QTest::qWait(300);
  SaveArtefact(view, "video-view");
}

TEST_F(VideoWindow, ChangingTheSourceSwitchesTheOtherLinesCameraOffFirst) {
  TvfVideoView* view = Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Wire.Find(0, "VI=1") >= 0; }, 10000));
  const std::size_t before = Wire.Frames.size();
  {
    TVideoViewSetupDlg dlg(view);
    dlg.SourceList()->setCurrentIndex(1);
    ASSERT_EQ(dlg.Device()->count(), 1) << "the set with a camera";
    dlg.ApplyButton()->click();
  }
  EXPECT_EQ(view->VideoView()->Logic().TrackList(), Lists[1].get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Wire.Find(1, "VI=1", before) >= 0; }, 10000)) << "no VI=1 on line 2";
  const int off = Wire.Find(0, "VI=0", before);
  ASSERT_GE(off, 0) << "no VI=0 on line 1";
  EXPECT_LT(off, Wire.Find(1, "VI=1", before));
  EXPECT_TRUE(host.Log.empty()) << host.Log.front();

  // A scan again brings the instrument up with its camera off; the window's
  // refresh after it switches it on again.
  Lines[1]->SetOpen(false);
  const std::size_t rescan = Wire.Frames.size();
  Lines[1]->SetOpen(true);
  Lines[1]->SetScan(smScanConfig);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Lines[1]->ScanDone.IsSet() && Wire.Find(1, "VI=0", rescan) >= 0; }, 60000));
  const std::size_t after = Wire.Frames.size();
  view->RefreshDevice();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Wire.Find(1, "VI=1", after) >= 0; }, 10000)) << "no VI=1 after the scan";
}

TEST_F(VideoWindow, WithoutVideoSupportTheWindowWarnsAndCloses) {
  setenv(VideoBackendVariable, "none", 1);
  QPointer<TvfVideoView> view = Open();
  unsetenv(VideoBackendVariable);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.isNull() || !view->isVisible(); }, 5000));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("Warning: DirectX 8 or higher required."), std::string::npos) << Messages[0];
  EXPECT_NE(Messages[0].find("Video View will close."), std::string::npos) << Messages[0];
}

TEST_F(VideoWindow, SavingAPictureByFilter) {
  QImage frame(64, 48, QImage::Format_RGB888);
  frame.fill(QColor(10, 200, 30));
  struct TCase {
    const char* Chosen;
    int Filter;
    const char* Saved;
    const char* Format;
  };
  const TCase cases[] = {{"a.JPG", 1, "a.JPG", "jpeg"}, {"b.png", 1, "b.bmp", "bmp"}, {"c", 1, "c.bmp", "bmp"},
                         {"d.bmp", 2, "d.jpg", "jpeg"}, {"e.jpg", 3, "e.bmp", "bmp"}};
  for (const TCase& c : cases) {
    std::string saved, error;
    ASSERT_TRUE(TvfVideoView::SavePicture(frame, Images.File(c.Chosen), c.Filter, saved, error)) << error;
    EXPECT_EQ(saved, Images.File(c.Saved));
    QImageReader reader(QString::fromStdString(saved));
    EXPECT_EQ(reader.format().toStdString(), c.Format) << c.Chosen;
  }
}

// The English language file shipped is the window's built-in texts.
TEST_F(VideoWindow, ShippedEnglishTextsAreTheBuiltInOnes) {
  auto* view = new TvfVideoView("vfVideoView", &host);
  area.addSubWindow(view);
  const TIniFile english(VINDREL_ENGLISH_LNG);
  TIniFile written(Images.File("written.lng"));
  view->SaveLanguage(&written);
  for (const std::string& section : written.ReadSections())
    for (const std::string& key : written.ReadSection(section))
      EXPECT_EQ(english.ReadString(section, key, "(missing)"), written.ReadString(section, key)) << section << " " << key;
  for (QAction* a : view->PopupMenu1()->actions()) {
    if (a->objectName().isEmpty()) continue;
    EXPECT_EQ(english.ReadString("PopupMenus", a->objectName().toStdString(), "(missing)"), a->text().toStdString())
        << a->objectName().toStdString();
  }
}

}  // namespace
