#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QPrinter>
#include <QTest>
#include <fstream>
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
}

TEST_F(GraphWindow, PrintsLandscapeAndCopiesItsPicture) {
  TTempDir dir;
  QPrinter printer;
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
