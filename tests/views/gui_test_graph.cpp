#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QPrinter>
#include <QTest>
#include <QPainter>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "../app/GuiTestSupport.h"
#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "views/NexGraph.h"
#include "views/vfGraph.h"
#include "views/controls/QtTextMetrics.h"
#include "ViewsCoreFixture.h"
#include "ViewsTestSupport.h"

namespace {

constexpr double Second = 1.0 / 86400;

// A graph window over the fixture's list, fed with steady values: set 0
// track 0 at 40 (blue), set 1 track 0 at 70 (green).
class GraphWindow : public TTrackListFixture {
protected:
  void SetUp() override {
    TTrackListFixture::SetUp();
    area = new QMdiArea;
    window.setCentralWidget(area);
    window.resize(700, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    time = DateTimeNow();
    view = TvfGraph::CreateNew(area, &host, 0, list.get(), time, time + 60 * Second);
    view->setGeometry(0, 0, 640, 420);
    Plot().YAxis().SetRange(100.0, 0.0);
    for (int i = 0; i < 20; ++i) {
      Add(0, 40.0f);
      Add(1, 70.0f);
    }
    Settle();
  }
  void TearDown() override {
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void Settle() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      QTest::qWait(10);
    }
  }
  TGraphPlot& Plot() { return view->Graph()->Plot(); }
  QImage PlotImage() {
    TNexCustomGraph* g = view->Graph()->Graph();
    return g->grab(g->PlotRect()).toImage();
  }
  // Pixels of the colour in the plot's row of value v.
  int ColoredInRow(TColor c, double v) {
    const QImage img = PlotImage();
    const int y = Plot().YAxis().DataToPixel(v);
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int x = 0; x < img.width(); ++x)
        n += y + dy >= 0 && y + dy < img.height() && img.pixelColor(x, y + dy) == ToQColor(c);
    return n;
  }
  QPoint LegendCenter(int pen) { return view->Graph()->Legend()->NameRect(pen).center(); }

  QMainWindow window;
  QMdiArea* area = nullptr;
  TvfGraph* view = nullptr;
};

}  // namespace

TEST_F(GraphWindow, PensDrawTheirLinesAndTheLegendShowsAndHidesThem) {
  ASSERT_EQ(Plot().Pens().Count(), 2);
  EXPECT_EQ(Plot().Pens()[0].Color(), DefaultPenColors[0]);
  EXPECT_GT(ColoredInRow(DefaultPenColors[0], 40.0), 5);
  EXPECT_GT(ColoredInRow(DefaultPenColors[1], 70.0), 5);
  SaveArtefact(view, "views_graph_two_pens");

  TLegend* legend = view->Graph()->Legend();
  QTest::mouseClick(legend, Qt::LeftButton, {}, LegendCenter(0));
  Settle();
  EXPECT_FALSE(Plot().Pens()[0].Visible());
  EXPECT_EQ(ColoredInRow(DefaultPenColors[0], 40.0), 0);
  EXPECT_GT(ColoredInRow(DefaultPenColors[1], 70.0), 5);
  const QImage names = legend->grab(legend->NameRect(0)).toImage();
  int silver = 0, grey = 0;
  for (int y = 0; y < names.height(); ++y)
    for (int x = 0; x < names.width(); ++x) {
      silver += names.pixelColor(x, y) == ToQColor(12632256);
      grey += names.pixelColor(x, y) == ToQColor(8421504);
    }
  EXPECT_GT(silver, names.width() * names.height() / 3);
  EXPECT_GT(grey, 3);
  SaveArtefact(view, "views_graph_pen_hidden");

  // The only visible pen, clicked right: all pens again.
  QTest::mouseClick(legend, Qt::RightButton, {}, LegendCenter(1));
  Settle();
  EXPECT_TRUE(Plot().Pens()[0].Visible());
  EXPECT_TRUE(Plot().Pens()[1].Visible());
  EXPECT_GT(ColoredInRow(DefaultPenColors[0], 40.0), 5);
  // A line painted before is not reused in its old colour.
  Plot().Pens()[0].SetColor(clRed);
  Settle();
  EXPECT_EQ(ColoredInRow(DefaultPenColors[0], 40.0), 0);
  EXPECT_GT(ColoredInRow(clRed, 40.0), 5);
}

TEST_F(GraphWindow, PrintsLandscapeAndCopiesItsPicture) {
  TTempDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.File("graph.pdf")));
  view->Graph()->Print(printer);
  std::ifstream in(dir.File("graph.pdf"), std::ios::binary);
  std::stringstream pdf;
  pdf << in.rdbuf();
  std::smatch m;
  const std::string text = pdf.str();
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])")));
  EXPECT_GT(std::stod(m[1]), std::stod(m[2]));  // landscape

  QApplication::clipboard()->clear();
  view->CopyGraph();
  const QImage copied = QApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), view->Graph()->size() * view->Graph()->devicePixelRatio());
}

// The page at a known resolution: each pen in its colour on its row inside
// the plot, drawn from the entries (the screen's buffer was emptied), a
// value beyond the range clipped, nothing outside the margins.
TEST_F(GraphWindow, PageIsDrawnFromTheRecordingInsideItsMargins) {
  Add(0, 150.0f);  // above the Y range
  Add(0, 40.0f);
  Settle();
  Plot().Pens()[0].ClearPoints();
  const int dpi = 150;
  QImage image(1754, 1240, QImage::Format_RGB32);  // A4 landscape
  image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  image.setDotsPerMeterY(image.dotsPerMeterX());
  image.fill(Qt::white);
  TGraphPage page;
  {
    QPainter p(&image);
    page = view->Graph()->PaintPage(p, image.size());
  }
  SaveArtefact(image, "views_graph_page");
  ASSERT_EQ(page.Sizes.Dpi, dpi);
  const TGraphRects& r = page.Graph;
  const QRect plot(page.Left + r.PlotLeft, page.Top + r.PlotTop, r.PlotWidth, r.PlotHeight);
  const QRect inside(page.Left, page.Top, page.Width, page.Height);
  ASSERT_TRUE(inside.contains(plot));
  int outsideMargins = 0;
  std::map<QRgb, int> abovePlot;  // between the margin and the plot's top
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      outsideMargins += !inside.contains(x, y) && c != qRgb(255, 255, 255);
      if (inside.contains(x, y) && y < plot.top())
        ++abovePlot[c];
    }
  EXPECT_EQ(outsideMargins, 0);
  auto inRow = [&](TColor c, double v) {
    const int row = plot.top() + static_cast<int>(std::lround((100.0 - v) / 100.0 * (plot.height() - 1)));
    int n = 0;
    for (int y = row - 2; y <= row + 2; ++y)
      for (int x = plot.left(); x <= plot.right(); ++x)
        n += image.pixel(x, y) == ToQColor(c).rgb();
    return n;
  };
  EXPECT_GT(inRow(DefaultPenColors[0], 40.0), plot.width() / 4);
  EXPECT_GT(inRow(DefaultPenColors[1], 70.0), plot.width() / 4);
  EXPECT_EQ(abovePlot[ToQColor(DefaultPenColors[0]).rgb()], 0);
  EXPECT_GT(abovePlot.size(), 1u);  // the title
}

// A user's axis name survives the language; the language's own follows it.
TEST_F(GraphWindow, LanguageRenamesOnlyTheDefaultAxisNames) {
  TTempDir dir;
  TIniFile lng(dir.File("German.LNG"));
  lng.WriteString("Graph", "Temperature", "Temperatur");
  lng.WriteString("Graph", "Time", "Zeit");
  lng.WriteString("Graph", "Title", "Kurve");
  host.Lng = &lng;
  TGraphText name = Plot().XAxis().AxisName();
  name.Caption = "Ofenzeit";
  Plot().XAxis().SetAxisName(name);
  view->LoadLanguage();
  EXPECT_EQ(Plot().YAxis().AxisName().Caption, "Temperatur");
  EXPECT_EQ(Plot().XAxis().AxisName().Caption, "Ofenzeit");
  EXPECT_EQ(view->Descriptor(), "Kurve");
  EXPECT_EQ(view->windowTitle(), "Kurve");
  host.Lng = nullptr;
  view->LoadLanguage();  // back to the built-in texts
  EXPECT_EQ(Plot().YAxis().AxisName().Caption, "Temperature");
}

// The window's keys, then the graph's; it reads back into a new window.
TEST_F(GraphWindow, ConfigurationRoundTrip) {
  TTempDir dir;
  TIniFile ini(dir.File("graph.cfg"));
  view->WriteToIni(ini, "vfGraph");
  EXPECT_EQ(ini.ReadString("vfGraph", "TrackList"), "TrackList1");
  EXPECT_EQ(ini.ReadInteger("vfGraph", "PenCount"), 2);
  auto* copy = new TvfGraph("vfGraph_1", &host);
  area->addSubWindow(copy);
  copy->ReadFromIni(ini, "vfGraph");
  EXPECT_EQ(copy->Graph()->Plot().TrackList(), list.get());
  EXPECT_EQ(copy->Graph()->Plot().Pens().Count(), 2);
  EXPECT_EQ(copy->Graph()->Plot().Pens()[1].Name(), "Device 2 Tobj");
}
