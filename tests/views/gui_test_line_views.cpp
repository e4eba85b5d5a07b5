#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "../app/GuiTestSupport.h"
#include "recording/IniFile.h"
#include "views/BarGraphSetupDlg.h"
#include "views/NexBarGraph.h"
#include "views/NexVindrelView.h"
#include "views/VindrelViewSetupDlg.h"
#include "views/controls/Axis.h"
#include "views/vfBarGraph.h"
#include "views/vfVindrelView.h"
#include "ViewsCoreFixture.h"

namespace {

// The bar graph and the bus list windows in a document area.
class LineViews : public TTrackListFixture {
protected:
  void SetUp() override {
    TTrackListFixture::SetUp();
    area = new QMdiArea;
    window.setCentralWidget(area);
    window.resize(700, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::vector<std::string> Keys(const TIniFile& ini, const std::string& section) { return ini.ReadSection(section); }

  QMainWindow window;
  QMdiArea* area = nullptr;
};

long Position(const std::vector<std::string>& keys, const std::string& k) {
  return std::find(keys.begin(), keys.end(), k) - keys.begin();
}

}  // namespace

TEST_F(LineViews, BarGraphWindow) {
  TvfBarGraph* view = TvfBarGraph::CreateNew(area, &host, 0);
  EXPECT_EQ(view->windowTitle(), "Bargraph");
  TCustomBarGraph& g = view->BarGraph()->Logic();
  EXPECT_EQ(g.BarCount(), 2);  // a bar per set
  EXPECT_FALSE(g.TitleVisible());
  view->SetWindowFrame(false);  // a fixed view shows its title
  EXPECT_TRUE(g.TitleVisible());
  view->SetWindowFrame(true);
  view->resize(360, 260);
  Add(0, 25.0f);
  Add(1, 75.0f);
  ASSERT_TRUE(QTest::qWaitFor([&] { return g.Bar(1).Value == 75.0; }, 5000));
  EXPECT_EQ(g.Bar(1).FillColor(), clYellow);
  SaveArtefact(view, "bar-graph-window");

  // Window keys first, then the graph's.
  TTempFolder dir;
  TIniFile ini((dir.path / "bars.cfg").string());
  view->WriteToIni(ini, "vfBarGraph");
  const auto keys = Keys(ini, "vfBarGraph");
  EXPECT_EQ(keys.front(), "Left");
  EXPECT_LT(Position(keys, "WindowState"), Position(keys, "TitleCharset"));
  EXPECT_LT(Position(keys, "BarCount"), Position(keys, "Bar1ColBar"));
  TvfBarGraph copy("vfBarGraph_1", &host);
  copy.ReadFromIni(ini, "vfBarGraph");
  EXPECT_EQ(copy.BarGraph()->Logic().BarCount(), 2);
  EXPECT_EQ(copy.BarGraph()->Logic().TrackList(), list.get());
}

TEST_F(LineViews, BarGraphAxisNameFollowsTheLanguageOnlyWhileItIsTheDefault) {
  TTempFolder dir;
  const auto file = dir.Write("German.lng", "[Main]\nIniID=Vindrel Language File\n[Bargraph]\nTitle=Balken\n"
                                            "Temperature=Temperatur\n");
  TIniFile lng(file.string());
  host.Lng = &lng;
  TvfBarGraph* view = TvfBarGraph::CreateNew(area, &host, 0);
  TCustomAxis& axis = view->BarGraph()->Logic().AxisLeft();
  EXPECT_EQ(axis.AxisName().Caption, "Temperatur");
  EXPECT_EQ(view->Descriptor(), "Balken");
  TGraphText name = axis.AxisName();
  name.Caption = "Ofen";
  axis.SetAxisName(name);
  view->LoadLanguage();
  EXPECT_EQ(axis.AxisName().Caption, "Ofen");
  host.Lng = nullptr;
}

TEST_F(LineViews, BarGraphSetupDialog) {
  TvfBarGraph* view = TvfBarGraph::CreateNew(area, &host, 0);
  {
    QWidget stranger;
    EXPECT_THROW(TBarGraphSetupDlg dlg(&stranger), EViewDialogError);
  }
  TBarGraphSetupDlg dlg(view);
  EXPECT_EQ(dlg.objectName(), "BarGraphSetupDlg");
  EXPECT_EQ(dlg.windowTitle(), "Bar Graph Setup");
  EXPECT_EQ(dlg.Bars()->rowCount(), 2);
  EXPECT_EQ(dlg.Bars()->horizontalHeaderItem(3)->text(), " Parameter ");
  dlg.BarCount()->setValue(3);
  EXPECT_EQ(dlg.Bars()->rowCount(), 3);
  dlg.Bars()->item(2, 2)->setText("Third");
  dlg.resize(980, 440);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the rows' former widgets
  SaveArtefact(&dlg, "bar-graph-setup");
  dlg.ApplyButton()->click();
  const TCustomBarGraph& g = view->BarGraph()->Logic();
  ASSERT_EQ(g.BarCount(), 3);
  EXPECT_EQ(g.Bar(2).Legend.Caption, "Device 1 Tobj");  // the names switches rename it on binding
  EXPECT_TRUE(dlg.ViewChanged());
}

TEST_F(LineViews, BusListWindow) {
  TvfVindrelView* view = TvfVindrelView::CreateNew(area, &host, 0);
  EXPECT_EQ(view->windowTitle(), "Vindrel List");
  TCustomVindrelView& l = view->VindrelView()->Logic();
  EXPECT_EQ(l.DataRowCount(), 2);
  EXPECT_EQ(l.Cell(l.NameCol, l.FixedRows() + 1), "Device 2");  // no instrument: the set's caption
  EXPECT_TRUE(view->TitlePanel()->isHidden());
  view->SetWindowFrame(false);
  EXPECT_FALSE(view->TitlePanel()->isHidden());
  view->SetWindowFrame(true);
  view->resize(420, 150);
  SaveArtefact(view, "bus-list-window");

  TTempFolder dir;
  TIniFile ini((dir.path / "list.cfg").string());
  view->SetTitle("Kilns");
  view->WriteToIni(ini, "vfVindrelView");
  const auto keys = Keys(ini, "vfVindrelView");
  EXPECT_EQ(Position(keys, "WindowState") + 1, Position(keys, "Title"));
  EXPECT_EQ(Position(keys, "Title") + 1, Position(keys, "TitleVisible"));
  EXPECT_EQ(keys.back(), "TrackList");
  TvfVindrelView copy("vfVindrelView_1", &host);
  copy.ReadFromIni(ini, "vfVindrelView");
  EXPECT_EQ(copy.Title(), "Kilns");
  EXPECT_EQ(copy.VindrelView()->Logic().TrackList(), list.get());
  EXPECT_EQ(copy.VindrelView()->Logic().FixedWidth(l.ScaleCol), TListStringGrid::HiddenWidth);

  TTempFolder lngDir;
  const auto file = lngDir.Write("German.lng", "[Main]\nIniID=Vindrel Language File\n[VindrelView]\n"
                                               "Title=Messstellen\nNumberShort=Nr\n");
  TIniFile lng(file.string());
  host.Lng = &lng;
  TvfVindrelView* german = TvfVindrelView::CreateNew(area, &host, 0);
  german->LoadLanguage();
  EXPECT_EQ(german->windowTitle(), "Messstellen");
  EXPECT_EQ(german->VindrelView()->Logic().Cell(0, 0), "Nr");
  host.Lng = nullptr;
}

// A list that no bus master feeds cannot be chosen.
TEST_F(LineViews, BusListSetupDialog) {
  TvfVindrelView* view = TvfVindrelView::CreateNew(area, &host, 0);
  {
    QWidget stranger;
    EXPECT_THROW(TVindrelViewSetupDlg dlg(&stranger), EViewDialogError);
  }
  TVindrelViewSetupDlg dlg(view);
  EXPECT_EQ(dlg.objectName(), "VindrelViewSetupDlg");
  EXPECT_EQ(dlg.windowTitle(), "Vindrel View Setup");
  ASSERT_EQ(dlg.DeviceBoxes().size(), 2u);
  EXPECT_EQ(dlg.DeviceBoxes()[1]->text(), "Device 2");
  EXPECT_FALSE(dlg.ColumnBox(TVindrelViewSetup::cbScale)->isChecked());
  dlg.DeviceBoxes()[0]->click();
  dlg.DeviceBoxes()[1]->click();  // the last: the first is ticked again
  EXPECT_TRUE(dlg.DeviceBoxes()[0]->isChecked());
  EXPECT_FALSE(dlg.DeviceBoxes()[1]->isChecked());
  SaveArtefact(&dlg, "bus-list-setup");
  dlg.ApplyButton()->click();
  EXPECT_EQ(view->VindrelView()->Logic().IndexMask(), std::vector<int>{0});
  EXPECT_EQ(view->VindrelView()->Logic().DataRowCount(), 1);
}
