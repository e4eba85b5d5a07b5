#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <fstream>

#include "../app/GuiTestSupport.h"
#include "app/Language.h"
#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "views/Diagnostic.h"
#include "views/ListStringGrid.h"
#include "views/OrbScrollingImage.h"
#include "views/ScrollingImageSetupDlg.h"
#include "views/controls/Axis.h"
#include "views/vfDiagnostic.h"
#include "views/vfScrollingImage.h"
#include "ViewsCoreFixture.h"

namespace {

// The host with the folders and the settings file the profile and the
// diagnostic window use.
class TFolderHost : public TTestHost {
public:
  std::string DataFolder() const override { return Data; }
  std::string ImagesFolder() const override { return Images; }
  TIniFile* SettingsFile() const override { return Settings; }
  void WriteLog(const std::string& line) override { Log.push_back(line); }
  std::string Data, Images;
  TIniFile* Settings = nullptr;
  std::vector<std::string> Log;
};

class ProfileViews : public TTrackListFixture {
protected:
  void SetUp() override {
    TTrackListFixture::SetUp();
    folders.Lists = host.Lists;
    folders.Data = dir.path.string();
    folders.Images = (dir.path / "Images").string();
    std::filesystem::create_directories(folders.Images);
    settings = std::make_unique<TIniFile>((dir.path / "settings.ini").string());
    folders.Settings = settings.get();
    area = new QMdiArea;
    window.setCentralWidget(area);
    window.resize(800, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  TTempFolder dir;
  TFolderHost folders;
  std::unique_ptr<TIniFile> settings;
  QMainWindow window;
  QMdiArea* area = nullptr;
};

QColor PaletteColor(int index) {
  const TColor c = ProfilePalette()[static_cast<size_t>(index)];
  return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

// The quantisation tables and the frame size of a baseline JPEG.
struct TJpegFacts {
  int Width = 0, Height = 0;
  std::vector<int> Quantisers;
};
TJpegFacts ReadJpeg(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TJpegFacts f;
  auto u8 = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
  for (size_t i = 2; i + 4 < b.size() && u8(i) == 0xFF;) {
    const int marker = u8(i + 1);
    const size_t len = static_cast<size_t>(u8(i + 2) << 8 | u8(i + 3));
    if (marker == 0xDB)
      for (size_t t = i + 4; t < i + 2 + len; t += 65) {
        const bool wide = u8(t) >> 4;
        for (int k = 0; k < 64; ++k)
          f.Quantisers.push_back(wide ? u8(t + 1 + 2 * k) << 8 | u8(t + 2 + 2 * k) : u8(t + 1 + k));
      }
    if (marker == 0xC0) {
      f.Height = u8(i + 5) << 8 | u8(i + 6);
      f.Width = u8(i + 7) << 8 | u8(i + 8);
    }
    if (marker == 0xDA)
      break;
    i += 2 + len;
  }
  return f;
}

}  // namespace

TEST_F(ProfileViews, ProfileWindowDrawsItsRows) {
  TvfScrollingImage* view = TvfScrollingImage::CreateNew(area, &folders, 0);
  EXPECT_EQ(view->objectName(), "vfScrollingImage");
  EXPECT_EQ(view->windowTitle(), "ThermoProfile");
  view->resize(420, 340);
  TOrbScrollingImage* image = view->ScrollingImage();
  TCustomScrollingImage& g = image->Logic();
  ASSERT_EQ(g.IndexMask(), (std::vector<int>{0, 1}));  // a column per set
  EXPECT_EQ(g.TrackList(), list.get());
  for (int i = 0; i < 300; ++i) {
    Add(0, 20.0f + i % 60);
    Add(1, 90.0f - i % 60);
  }
  Add(0, 50);
  Add(1, 30);
  QCoreApplication::processEvents();
  EXPECT_EQ(g.Pixel(0, 255), 118);
  EXPECT_EQ(g.Pixel(1, 255), 70);
  SaveArtefact(view, "thermo-profile-window");

  // The newest row at the bottom of the drawing rectangle, in its colours.
  const QImage shot = image->grab().toImage();
  const QRect r = image->DrawingRect();
  ASSERT_GT(r.width(), 20);
  EXPECT_EQ(shot.pixelColor(r.left() + r.width() / 4, r.bottom()), PaletteColor(118));
  EXPECT_EQ(shot.pixelColor(r.left() + 3 * r.width() / 4, r.bottom()), PaletteColor(70));
  // The colour bar runs from white on top to black at the bottom.
  const TScrollingImageLayout& l = g.Layout();
  EXPECT_EQ(shot.pixelColor(l.BarLeft + 8, l.BarTop), PaletteColor(235));
  EXPECT_EQ(shot.pixelColor(l.BarLeft + 8, l.BarTop + l.BarHeight - 1), PaletteColor(0));

  // "Save Image": the drawing rectangle at quality 100; the folder is kept.
  QString asked;
  const std::string file = (dir.path / "Images" / "profile.jpg").string();
  image->ChooseFile = [&](QWidget*, const QString& folder) {
    asked = folder;
    return QString::fromStdString(file);
  };
  view->SaveImageItem()->trigger();
  EXPECT_EQ(asked.toStdString(), folders.Images);
  const TJpegFacts jpeg = ReadJpeg(file);
  EXPECT_EQ(jpeg.Width, r.width());
  EXPECT_EQ(jpeg.Height, r.height());
  ASSERT_EQ(jpeg.Quantisers.size(), 128u);
  EXPECT_TRUE(std::all_of(jpeg.Quantisers.begin(), jpeg.Quantisers.end(), [](int q) { return q == 1; }));
  EXPECT_EQ(settings->ReadString("vfScrollingImageView", "LastSaveImageFolder"), (dir.path / "Images").string());
  std::filesystem::create_directories(dir.path / "Other");
  image->ChooseFile = [&](QWidget*, const QString& folder) {
    asked = folder;
    return QString::fromStdString((dir.path / "Other" / "p.jpg").string());
  };
  view->SaveImage();
  view->SaveImage();
  EXPECT_EQ(asked.toStdString(), (dir.path / "Other").string());

  view->CopyImageItem()->trigger();
  EXPECT_EQ(QApplication::clipboard()->image().size(), r.size());
}

TEST_F(ProfileViews, SaveFailureIsTold) {
  TvfScrollingImage* view = TvfScrollingImage::CreateNew(area, &folders, 0);
  view->ScrollingImage()->ChooseFile = [&](QWidget*, const QString&) {
    return QString::fromStdString((dir.path / "missing" / "p.jpg").string());
  };
  std::string shown;
  SetMessageBoxHandler([&](const std::string& text, const std::string&, int) {
    shown = text;
    return idOK;
  });
  view->SaveImage();
  SetMessageBoxHandler(nullptr);
  EXPECT_NE(shown.find("missing/p.jpg: No such file"), std::string::npos) << shown;
  EXPECT_FALSE(settings->ValueExists("vfScrollingImageView", "LastSaveImageFolder"));
}

TEST_F(ProfileViews, ProfileSetupDialog) {
  TvfScrollingImage* view = TvfScrollingImage::CreateNew(area, &folders, 0);
  {
    QWidget stranger;
    EXPECT_THROW(TScrollingImageSetupDlg dlg(&stranger), EViewDialogError);
  }
  TScrollingImageSetupDlg dlg(view);
  EXPECT_EQ(dlg.objectName(), "ScrollingImageSetupDlg");
  EXPECT_EQ(dlg.windowTitle(), "Themo Profile Setup");
  EXPECT_EQ(dlg.Columns()->rowCount(), 2);
  EXPECT_EQ(dlg.Columns()->horizontalHeaderItem(2)->text(), " Parameter  ");
  // The count's bound is the list's tracks (2 sets of 2), not its sets.
  EXPECT_EQ(dlg.ColumnCount()->maximum(), 4);
  dlg.ColumnCount()->setValue(4);
  ASSERT_EQ(dlg.Columns()->rowCount(), 4);
  EXPECT_EQ(dlg.Setup().Settings().Rows[3], (TScrollingImageSetup::TRow{1, 1}));
  dlg.MinEdit()->setValue(-20);
  dlg.MaxEdit()->setValue(-100);  // below the minimum: held at it
  EXPECT_EQ(dlg.MaxEdit()->value(), -20.0);
  dlg.MaxEdit()->setValue(400);
  dlg.IntervalEdit()->setValue(500);
  dlg.resize(760, 360);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SaveArtefact(&dlg, "thermo-profile-setup");
  TTempFolder lngDir;
  TIniFile lng(lngDir.Write("German.lng", "[ScrollingImageSetupDlg]\nParameter=Messwert\n").string());
  dlg.SetLngFile(&lng);
  EXPECT_EQ(dlg.Columns()->horizontalHeaderItem(2)->text(), "Messwert");
  EXPECT_EQ(dlg.Columns()->horizontalHeaderItem(1)->text(), "Device Selection");
  dlg.SetLngFile(nullptr);
  dlg.HelpButton()->click();
  EXPECT_EQ(folders.Topics, std::vector<std::string>{"7a2b"});
  dlg.ApplyButton()->click();
  const TCustomScrollingImage& g = view->ScrollingImage()->Logic();
  EXPECT_EQ(g.IndexMask(), (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(g.EntryMask(), (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(g.PixelCount(), 4);
  EXPECT_EQ(g.Axis().Origin(), -20.0);
  EXPECT_EQ(g.Axis().EndVal(), 400.0);
  EXPECT_EQ(g.Interval(), 500u);
  EXPECT_TRUE(dlg.ViewChanged());
  // Four columns in a narrow window: the labels run upwards.
  view->resize(300, 300);
  QCoreApplication::processEvents();
  EXPECT_TRUE(g.Layout().RotatedLabels);
  SaveArtefact(view, "thermo-profile-rotated-labels");
}

TEST_F(ProfileViews, DiagnosticWindow) {
  double now = 0;
  ASSERT_TRUE(TextToDate("01.01.2027", now, TFormatProfile::Pinned()));
  now += 10.0 / 24;
  auto* view = new TvfDiagnostic("vfDiagnostic", &folders, nullptr, [&] { return now; });
  area->addSubWindow(view);
  view->resize(320, 560);
  view->show();
  const std::string log = view->Logic().LogFile();
  EXPECT_EQ(std::filesystem::path(log).parent_path(), dir.path);
  EXPECT_EQ(std::filesystem::path(log).filename().string().rfind("Diag_", 0), 0u);
  EXPECT_EQ(std::filesystem::file_size(log), 0u);
  EXPECT_FALSE(view->ViewPropertiesItem()->isVisible());
  Add(0, 20);
  view->Tick();
  EXPECT_EQ(view->Grid().RowCount(), 20 + 2 + 2);  // no line, two sets
  EXPECT_EQ(view->Grid().Cell(0, 22), "List0.Tracks[0]");
  EXPECT_EQ(view->Grid().Cell(1, 22), "1");
  EXPECT_GT(std::filesystem::file_size(log), 0u);
  EXPECT_TRUE(view->Timer().isActive());
  EXPECT_EQ(view->Timer().interval(), 1000);
  SaveArtefact(view, "diagnostic-window");
}
