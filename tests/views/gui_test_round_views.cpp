#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include "../app/GuiTestSupport.h"
#include "recording/IniFile.h"
#include "views/InstrumentViewSetupDlg.h"
#include "views/OrbRndInstrument.h"
#include "views/OrbSetValueBar.h"
#include "views/SetValueViewSetupDlg.h"
#include "views/controls/Axis.h"
#include "views/controls/FEdit.h"
#include "views/vfInstrumentView.h"
#include "views/vfSetValueView.h"
#include "ViewsCoreFixture.h"
#include "ViewsTestSupport.h"

namespace {

class RoundViews : public TTrackListFixture {
protected:
  void SetUp() override {
    TTrackListFixture::SetUp();
    area = new QMdiArea;
    window.setCentralWidget(area);
    window.resize(700, 460);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // New data, then the refresh that follows.
  void Feed(int set, float v) {
    Add(set, v, v);
    QTest::qWait(3 * TTrackBinding::RefreshDelayMs);
  }

  QMainWindow window;
  QMdiArea* area = nullptr;
};

TColor PixelAt(QWidget* w, int x, int y) { return FromQColor(w->grab().toImage().pixelColor(x, y)); }
// A colour as the screen shows it (desktop colours resolved).
TColor Shown(TColor c) { return FromQColor(ToQColor(c)); }

}  // namespace

// The instrument on a track a timer would feed: the needle in its colour on
// the value's angle, the dial painted once for many values.
TEST_F(RoundViews, InstrumentShowsItsTrack) {
  TvfInstrumentView* view = TvfInstrumentView::CreateNew(area, &host, 0);
  EXPECT_EQ(view->ComponentName(), "vfInstrumentView");
  EXPECT_EQ(view->Descriptor(), "Instrument View");
  EXPECT_TRUE(view->SetupChanged());
  view->setGeometry(0, 0, 300, 300);
  TOrbRndInstrument* control = view->Instrument();
  TCustomRndInstrument& in = control->Logic();
  EXPECT_EQ(in.Caption(), "Device 1");
  EXPECT_EQ(in.Legend(), "Tobj");
  EXPECT_EQ(in.Min(), 0.0f);  // no instrument behind the set: the control's range
  EXPECT_EQ(in.Max(), 100.0f);
  list->Sets(0)->SetTrackAlarms(0, {10, 20, 80, 90});

  for (float v : {25.0f, 42.0f, 63.5f})
    Feed(0, v);
  ASSERT_EQ(in.Position(), 63.5f);
  QTest::qWait(50);
  const int dialPaints = control->DialPaints();
  Feed(0, 70.0f);
  Feed(0, 95.0f);  // alarm high: the read-out's digits take the alarm colour
  QTest::qWait(50);
  EXPECT_EQ(control->DialPaints(), dialPaints);
  EXPECT_EQ(in.ReadOut(), "95.0");
  EXPECT_EQ(in.AlarmStatus(), asAlarmHigh);
  SaveArtefact(view, "instrument-view");

  // along the needle, away from the hold marks
  const QImage img = control->grab().toImage();
  for (double f : {0.3, 0.45}) {
    const TDialPoint p = in.PointAt(95.0, f);
    EXPECT_EQ(FromQColor(img.pixelColor(p.X, p.Y)), in.Colors().Needle) << f;
  }
  // the face elsewhere
  const TDialPoint face = in.PointAt(40.0, 0.45);
  EXPECT_EQ(FromQColor(img.pixelColor(face.X, face.Y)), in.Colors().ScaleBack);

  view->ResetHoldItem()->trigger();
  EXPECT_EQ(in.HoldMin(), 95.0f);
  EXPECT_EQ(in.HoldMax(), 95.0f);
}

// 200 x 200: the bar's colours above and below the set value, the hold
// lines, the caption panel in the alarm colour.
TEST_F(RoundViews, SetValueBarShowsTheDeviation) {
  host.Colors.Colors[asAlarmHigh] = clRed;
  list->Sets(0)->SetTrackAlarms(0, {10, 20, 80, 90});
  TvfSetValueView* view = TvfSetValueView::CreateNew(area, &host, 0);
  EXPECT_EQ(view->ComponentName(), "vfSetValueView");
  TOrbSetValueBar* bar = view->Bar();
  TCustomSetValueBar& logic = bar->Logic();
  EXPECT_EQ(logic.Binding().ListIdx(), 0);
  EXPECT_EQ(logic.Binding().EntryIdx(), 0);
  view->ViewPanel()->setMinimumSize(200, 200);
  view->adjustSize();
  bar->resize(200, 200);
  QTest::qWait(20);
  ASSERT_EQ(bar->size(), QSize(200, 200));
  const TCustomAxis& axis = logic.Axis();
  EXPECT_EQ(axis.Origin(), 0);
  EXPECT_EQ(axis.EndVal(), 100);
  QWidget* area = bar->BarArea();
  const int x = area->width() / 2;
  auto y = [&](double v) { return axis.ValueToPixel(v) + axis.SpaceEndVal(); };
  const TCustomSetValueBar::TStyle& s = logic.Style();

  Feed(0, 70);
  EXPECT_EQ(PixelAt(area, x, (y(70) + y(50)) / 2), s.UpperBar);
  EXPECT_EQ(PixelAt(area, x, (y(30) + y(0)) / 2), Shown(s.Back));
  SaveArtefact(bar, "setvalue-view-70");
  Feed(0, 30);
  EXPECT_EQ(PixelAt(area, x, (y(30) + y(50)) / 2), s.LowerBar);
  EXPECT_EQ(PixelAt(area, x, (y(70) + y(100)) / 2), Shown(s.Back));
  Feed(0, 150);  // clipped at the axis end
  EXPECT_EQ(PixelAt(area, x, y(100) + 2), s.UpperBar);
  EXPECT_EQ(PixelAt(area, x, y(100) - 3), Shown(s.Back));

  // the caption panel takes the colour of alarm high
  EXPECT_EQ(PixelAt(bar->CaptionPanel(), 2, 2), clRed);
  SaveArtefact(bar, "setvalue-view-alarm");

  logic.SetStyle([&] {
    TCustomSetValueBar::TStyle st = s;
    st.HoldLineWidth = 1;
    st.CenterLineWidth = 1;
    return st;
  }());
  logic.ResetHold();
  for (float v : {40.0f, 80.0f, 60.0f})
    Feed(0, v);
  EXPECT_EQ(PixelAt(area, 1, y(80)), s.UpperBar);  // left of the bar: the hold lines
  EXPECT_EQ(PixelAt(area, 3, y(40)), s.LowerBar);
  EXPECT_EQ(PixelAt(area, 0, y(50)), s.CenterLine);
  EXPECT_EQ(PixelAt(bar->CaptionPanel(), 2, 2), Shown(s.Back));
  SaveArtefact(bar, "setvalue-view-hold");
  view->ResetHoldItem()->trigger();
  EXPECT_EQ(logic.HoldMax(), 50.0f);
  EXPECT_EQ(logic.HoldMin(), 50.0f);

  logic.SetScaleStr("\xC2\xB0" "F");
  EXPECT_EQ(axis.Origin(), 32);
  EXPECT_EQ(axis.EndVal(), 212);
}

// Both windows written and read back are equal; their dialogs open their
// help pages and apply their changes.
TEST_F(RoundViews, WindowsRoundTripAndDialogs) {
  TTempDir dir;
  TIniFile ini(dir.File("views.cfg"));
  TvfInstrumentView* in = TvfInstrumentView::CreateNew(area, &host, 0);
  TvfSetValueView* sv = TvfSetValueView::CreateNew(area, &host, 0);
  in->Instrument()->Logic().SetRange(450, -50);
  in->Instrument()->Logic().SetHoldMode(hmLongNeedles);
  sv->Bar()->Logic().SetDelta(30);
  in->WriteToIni(ini, "vfInstrumentView");
  sv->WriteToIni(ini, "vfSetValueView");
  EXPECT_EQ(ini.ReadString("vfInstrumentView", "Caption"), "Device 1");  // the control's, in the window's place

  TvfInstrumentView in2("vfInstrumentView", &host);
  TvfSetValueView sv2("vfSetValueView", &host);
  in2.ReadFromIni(ini, "vfInstrumentView");
  sv2.ReadFromIni(ini, "vfSetValueView");
  TIniFile again(dir.File("again.cfg"));
  in2.WriteToIni(again, "vfInstrumentView");
  sv2.WriteToIni(again, "vfSetValueView");
  for (const char* section : {"vfInstrumentView", "vfSetValueView"}) {
    SCOPED_TRACE(section);
    ASSERT_EQ(again.ReadSection(section), ini.ReadSection(section));
    for (const std::string& key : ini.ReadSection(section))
      EXPECT_EQ(again.ReadString(section, key), ini.ReadString(section, key)) << key;
  }
  EXPECT_EQ(in2.Instrument()->Logic().Binding().TrackList(), list.get());

  {
    TInstrumentViewSetupDlg dlg(in);
    EXPECT_EQ(dlg.windowTitle(), "Setup Instrument View");
    EXPECT_EQ(dlg.objectName(), "IntrumentViewSetupDlg");
    EXPECT_EQ(dlg.ScaleMin()->Value(), -50);
    EXPECT_EQ(dlg.ScaleMax()->Value(), 450);
    dlg.HelpButton()->click();
    dlg.Device()->setCurrentIndex(1);
    dlg.HoldMode()->setCurrentIndex(hmOff);
    dlg.ApplyButton()->click();
    EXPECT_TRUE(dlg.ViewChanged());
    EXPECT_EQ(in->Instrument()->Logic().Binding().ListIdx(), 1);
    EXPECT_EQ(in->Instrument()->Logic().HoldMode(), hmOff);
    SaveArtefact(&dlg, "instrument-view-setup");
  }
  {
    TSetValueViewSetupDlg dlg(sv);
    EXPECT_EQ(dlg.windowTitle(), "Setup Set Value View");
    EXPECT_EQ(dlg.ScaleDelta()->Value(), 30);
    dlg.HelpButton()->click();
    dlg.CenterLineWidth()->setCurrentIndex(3);
    dlg.OkButton()->click();
    EXPECT_EQ(sv->Bar()->Logic().Style().CenterLineWidth, 7);
    EXPECT_TRUE(dlg.ViewChanged());
  }
  EXPECT_EQ(host.Topics, (std::vector<std::string>{"9yk3", "5dtf"}));
}
