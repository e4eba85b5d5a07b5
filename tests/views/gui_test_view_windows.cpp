#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "../app/GuiTestSupport.h"
#include "recording/IniFile.h"
#include "views/DigitViewSetupDlg.h"
#include "views/NexDigitView.h"
#include "views/ViewForm.h"
#include "views/vfDigitView.h"
#include "ViewsCoreFixture.h"

namespace {

const std::string kDegC = "\xC2\xB0" "C";

// The main window as far as views need it: a tool bar over the document area.
class ViewWindows : public TTrackListFixture {
protected:
  void SetUp() override {
    TTrackListFixture::SetUp();
    window.addToolBar("Commands")->addAction("Digital");
    area = new QMdiArea;
    window.setCentralWidget(area);
    window.resize(660, 420);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    // the views go before the track list they are bound to
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  TvfDigitView* NewView() { return TvfDigitView::CreateNew(area, &host, area->geometry().top()); }
  std::string Text(TvfDigitView* v) { return v->DigitView()->Logic().Text(); }

  QMainWindow window;
  QMdiArea* area = nullptr;
};

}  // namespace

// Two digital views bound to a track list that a timer feeds, as the main
// window would show them; the pictures go to the test artefacts.
TEST_F(ViewWindows, TwoDigitalViewsFollowTheirTracks) {
  list->Sets(0)->SetScaleStr(0, "\xB0" "C");  // single-byte unit from an instrument
  TvfDigitView* first = NewView();
  TvfDigitView* second = NewView();
  EXPECT_EQ(first->ComponentName(), "vfDigitView");
  EXPECT_EQ(second->ComponentName(), "vfDigitView_1");
  EXPECT_EQ(first->DigitView()->Logic().ListIdx(), 0);
  EXPECT_EQ(second->DigitView()->Logic().ListIdx(), 1);  // the name's number picks the set
  EXPECT_TRUE(first->SetupChanged());
  first->setGeometry(0, 0, 320, 180);
  second->setGeometry(325, 0, 320, 180);

  int k = 0;
  QTimer feed;
  QObject::connect(&feed, &QTimer::timeout, [&] {
    ++k;
    Add(0, 20.0f + 1.5f * k);
    Add(1, 300.0f - 2.5f * k);
  });
  // Waits for a number of feeds (generously: a loaded machine is slow),
  // then for the refresh that follows the last one.
  auto feedUntil = [&](int count) {
    for (int i = 0; i < 1000 && k < count; ++i)
      QTest::qWait(10);
    QTest::qWait(2 * TCustomDigitView::RefreshDelayMs);
  };
  feed.start(40);
  feedUntil(5);
  const std::string a1 = Text(first), b1 = Text(second);
  const QImage shot1 = window.grab().toImage();
  SaveArtefact(&window, "views_digital_views_1");
  feedUntil(k + 5);
  feed.stop();
  QTest::qWait(2 * TCustomDigitView::RefreshDelayMs);
  const std::string a2 = Text(first), b2 = Text(second);
  const QImage shot2 = window.grab().toImage();
  SaveArtefact(&window, "views_digital_views_2");

  EXPECT_NE(a1, a2);
  EXPECT_NE(b1, b2);
  EXPECT_NE(shot1, shot2);
  // the unit shows as Unicode and follows the numbers
  EXPECT_EQ(a2.substr(a2.size() - kDegC.size()), kDegC);
  EXPECT_EQ(window.findChildren<TvfDigitView*>().size(), 2);
  EXPECT_EQ(first->windowTitle(), "Device 1 Tobj");
}

// A lost instrument's codes: in the normal colour and wholly inside the
// value area, the margins left and right of the text untouched.
TEST_F(ViewWindows, ErrorCodesShowWhole) {
  list->Sets(0)->SetValueToStr(0, ValueToStrOf(5));
  TvfDigitView* view = NewView();
  view->setGeometry(0, 0, 220, 140);
  TCustomDigitView& logic = view->DigitView()->Logic();
  logic.SetColTextFont(clBlack);
  logic.SetColTextBackGround(clWhite);
  int shot = 0;
  for (float v : {-999.9f, 9999.0f, -999.0f, 25.0f}) {
    SCOPED_TRACE(v);
    Add(0, v);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->DigitView()->RefreshCount() > shot; }, 5000));
    ++shot;
    QTest::qWait(20);
    QWidget* area = view->DigitView()->ValueArea();
    const QImage img = area->grab().toImage();
    SaveArtefact(area, "views_digital_error_" + std::to_string(shot));
    const QRect inner = static_cast<QFrame*>(area)->contentsRect();
    const QRgb background = img.pixel(inner.left() + 1, inner.center().y());
    EXPECT_EQ(QColor(background), QColor(Qt::white)) << logic.Text();
    int ink = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
      for (int x : {inner.left(), inner.left() + 1, inner.right() - 1, inner.right()})
        EXPECT_EQ(img.pixel(x, y), background) << logic.Text() << " at " << x << "," << y;
      for (int x = inner.left(); x <= inner.right(); ++x)
        ink += img.pixel(x, y) != background;
    }
    EXPECT_GT(ink, 50) << logic.Text();
    if (InErrorCodeBand(v)) {
      EXPECT_EQ(logic.ValueColor(), clBlack) << logic.Text();
    }
  }
}

// The area's arrangements keep every view readable: cascading gives each its
// own size back, tiling never squeezes one below its usable client area.
TEST_F(ViewWindows, CascadeAndTileLeaveTheViewsReadable) {
  std::vector<TvfDigitView*> views;
  for (int i = 0; i < 4; ++i) {
    views.push_back(NewView());
    views.back()->setGeometry(20 * i, 10 * i, 200 + 10 * i, 140);
  }
  area->cascadeSubWindows();
  for (size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(views[i]->size(), QSize(200 + 10 * static_cast<int>(i), 140));
    EXPECT_GE(views[i]->DigitView()->height(), TViewForm::MinimumClientHeight);
  }
  window.resize(300, 200);  // too small for four
  QTest::qWait(20);
  area->tileSubWindows();
  for (TvfDigitView* v : views) {
    EXPECT_GE(v->widget()->height(), TViewForm::MinimumClientHeight);
    EXPECT_GE(v->widget()->width(), TViewForm::MinimumClientWidth);
  }
}

// A warning-high value in the stored yellow on the light background gets a
// dark outline; the setup shows every level as it will be drawn.
TEST_F(ViewWindows, WarningColoursReadWithAnOutline) {
  list->Sets(0)->SetTrackAlarms(0, {0, 10, 40, 450});
  TvfDigitView* view = NewView();
  view->setGeometry(0, 0, 220, 140);
  TCustomDigitView& logic = view->DigitView()->Logic();
  logic.SetColTextBackGround(clWhite);
  Add(0, 100.0f);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !logic.Text().empty(); }, 5000));
  ASSERT_EQ(logic.AlarmLevel(), asWarningHigh);
  EXPECT_EQ(logic.ValueColor(), clYellow);  // the stored colour is kept
  QWidget* area = view->DigitView()->ValueArea();
  const QImage img = area->grab().toImage();
  SaveArtefact(area, "views_digital_warning_high");
  int dark = 0, yellow = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      dark += c.lightness() < 60;
      yellow += c.red() > 240 && c.green() > 240 && c.blue() < 40;
    }
  EXPECT_GT(dark, 100);
  EXPECT_GT(yellow, 100);

  TDigitViewSetupDlg dlg(view);
  dlg.AlarmMode()->setCurrentIndex(acBackGround);
  dlg.resize(360, dlg.sizeHint().height());
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  SaveArtefact(&dlg, "views_digital_setup_alarm_preview");
  const QImage preview = dlg.AlarmPreview()->grab().toImage();
  // the alarm-low cell: the blue background is kept
  EXPECT_EQ(preview.pixelColor(3, 3), QColor(Qt::blue));
}

TEST_F(ViewWindows, TenNewEntriesWithin100msRefreshOnce) {
  TvfDigitView* view = NewView();
  QTest::qWait(200);
  const int before = view->DigitView()->RefreshCount();
  for (int i = 0; i < 10; ++i)
    Add(0, 40.0f + i);
  QTest::qWait(300);
  EXPECT_EQ(view->DigitView()->RefreshCount(), before + 1);
  EXPECT_EQ(Text(view), "49.0" + kDegC);
}

TEST_F(ViewWindows, FixingPlacesThePanelOnTheMainWindow) {
  TvfDigitView* view = NewView();
  view->setGeometry(10, 20, 200, 150);
  view->SetYCtrlOffset(30);
  view->SetSetupChanged(false);
  int frameChanges = 0;
  auto changeFrame = view->OnChangeFrame;
  view->OnChangeFrame = [&] {
    changeFrame();
    ++frameChanges;
  };
  view->SetWindowFrame(false);
  QWidget* panel = view->ViewPanel();
  EXPECT_EQ(panel->parentWidget(), &window);
  EXPECT_EQ(panel->geometry(), QRect(12, 52, 200, 150));
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(view->WindowFrameItem()->isChecked());
  EXPECT_TRUE(view->SetupChanged());
  EXPECT_EQ(frameChanges, 1);
  EXPECT_TRUE(view->DigitView()->Logic().TitleVisible());  // no caption while fixed

  view->SetWindowFrame(false);  // unchanged: nothing happens
  EXPECT_EQ(frameChanges, 1);
  view->SetWindowFrame(true);
  EXPECT_EQ(panel->parentWidget()->parentWidget(), view);
  EXPECT_TRUE(view->isVisible());
  EXPECT_FALSE(view->WindowFrameItem()->isChecked());
  EXPECT_FALSE(view->DigitView()->Logic().TitleVisible());
}

TEST_F(ViewWindows, UnfixingCascadesThroughOverlappingViews) {
  TvfDigitView* a = NewView();
  TvfDigitView* b = NewView();
  TvfDigitView* c = NewView();
  a->setGeometry(0, 0, 100, 100);
  b->setGeometry(90, 0, 100, 100);
  c->setGeometry(400, 250, 100, 100);
  for (TvfDigitView* v : {a, b, c})
    v->SetWindowFrame(false);
  a->SetWindowFrame(true);
  EXPECT_TRUE(a->WindowFrame());
  EXPECT_TRUE(b->WindowFrame());
  EXPECT_FALSE(c->WindowFrame());
}

TEST_F(ViewWindows, WindowKeysDefaultsAndOrder) {
  TTempFolder dir;
  TIniFile ini((dir.path / "config.cfg").string());
  TvfDigitView* view = NewView();
  view->ReadFromIni(ini, "vfDigitView");
  EXPECT_EQ(view->geometry(), QRect(0, 0, 200, 150));
  EXPECT_EQ(view->windowTitle(), "ViewForm");
  EXPECT_TRUE(view->WindowFrame());
  EXPECT_FALSE(view->isMinimized() || view->isMaximized());
  EXPECT_EQ(view->CfgFile(), &ini);

  view->setGeometry(5, 6, 250, 160);
  view->WriteToIni(ini, "vfDigitView");
  const std::vector<std::string> keys = ini.ReadSection("vfDigitView");
  const std::vector<std::string> base = {"Left", "Top", "Width", "Height", "Caption", "WindowFrame", "WindowState"};
  ASSERT_GT(keys.size(), base.size());
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 7), base);
  EXPECT_EQ(keys[7], "TitleCharset");  // then the control's keys
  EXPECT_EQ(ini.ReadInteger("vfDigitView", "Width"), 250);

  // a fixed view is read back fixed
  ini.WriteBool("vfDigitView", "WindowFrame", false);
  TvfDigitView* back = new TvfDigitView("vfDigitView_9", &host);
  area->addSubWindow(back);
  back->ReadFromIni(ini, "vfDigitView");
  EXPECT_FALSE(back->WindowFrame());
  EXPECT_EQ(back->DigitView()->Logic().TrackList(), list.get());
}

TEST_F(ViewWindows, SetupChangedByMovingAndByAppliedSetupOnly) {
  TvfDigitView* view = NewView();
  view->SetSetupChanged(false);
  view->move(view->pos() + QPoint(15, 10));
  EXPECT_TRUE(view->SetupChanged());

  view->SetSetupChanged(false);
  WhenModal([](QWidget* dlg) { static_cast<TDigitViewSetupDlg*>(dlg)->CancelButton()->click(); });
  view->ShowSetup();
  EXPECT_FALSE(view->SetupChanged());

  WhenModal([](QWidget* w) {
    auto* dlg = static_cast<TDigitViewSetupDlg*>(w);
    dlg->Device()->setCurrentIndex(1);
    dlg->ApplyButton()->click();
    dlg->CancelButton()->click();
  });
  view->ShowSetup();
  EXPECT_TRUE(view->SetupChanged());  // the applied change is offered for saving
  EXPECT_EQ(view->DigitView()->Logic().ListIdx(), 1);
  EXPECT_EQ(view->windowTitle(), "Device 2 Tobj");
  EXPECT_EQ(host.Asked.back(), 1);  // right 1: views
}

TEST_F(ViewWindows, WithoutTheRightNothingHappens) {
  TvfDigitView* view = NewView();
  host.Allow = false;
  view->WindowFrameItem()->trigger();
  EXPECT_TRUE(view->WindowFrame());
  EXPECT_FALSE(view->WindowFrameItem()->isChecked());
  bool opened = false;
  QTimer watch;  // closes a dialog that should not have opened
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QWidget* dlg = QApplication::activeModalWidget()) {
      opened = true;
      dlg->close();
    }
  });
  watch.start(10);
  view->ShowSetup();
  QTest::qWait(50);
  EXPECT_FALSE(opened);
  view->SensorSetupItem()->trigger();  // asks for right 4 and stops
  EXPECT_EQ(host.Asked.back(), 4);
  // No instrument with a setup dialog behind the set: the item is disabled.
  emit view->PopupMenu1()->aboutToShow();
  EXPECT_FALSE(view->SensorSetupItem()->isEnabled());
}

TEST_F(ViewWindows, SetupDialogNeedsADigitalViewAsOwner) {
  QWidget stranger;
  try {
    TDigitViewSetupDlg dlg(&stranger);
    FAIL() << "no error";
  } catch (const EViewDialogError& e) {
    EXPECT_STREQ(e.what(), "Help, Dialog lost it's Owner");
  }
}

TEST_F(ViewWindows, SetupDialogHelpAndTitleBoxes) {
  TvfDigitView* view = NewView();
  TDigitViewSetupDlg dlg(view);
  EXPECT_EQ(dlg.objectName(), "DigitViewSetupDlg");
  EXPECT_EQ(dlg.windowTitle(), "Setup DigitView");
  EXPECT_TRUE(dlg.TitleVisible()->isChecked());  // framed view
  EXPECT_FALSE(dlg.TitleVisible()->isEnabled());
  EXPECT_EQ(dlg.SourceList()->count(), 1);
  EXPECT_EQ(dlg.Parameter()->itemText(1), "Tint");
  dlg.HelpButton()->click();
  EXPECT_EQ(host.Topics, std::vector<std::string>{"4853"});
  QTest::keyClicks(dlg.TitleEdit(), "X");  // no longer the name-derived title
  EXPECT_FALSE(dlg.UseDeviceName()->isChecked());
  EXPECT_FALSE(dlg.UseParameterName()->isChecked());
  dlg.OkButton()->click();
  EXPECT_EQ(view->windowTitle(), "Device 1 TobjX");
  EXPECT_TRUE(dlg.ViewChanged());
}

TEST_F(ViewWindows, LanguageTexts) {
  TTempFolder dir;
  const auto file = dir.Write("German.lng",
                              "[Main]\nIniID=Vindrel Language File\n[PopupMenus]\npmWindowFrame=Ansicht fixieren\n"
                              "pmSensorSetup=Sensor einstellen\n[DigitView]\nTitle=Digitalanzeige\n");
  TIniFile lng(file.string());
  host.Lng = &lng;
  TvfDigitView* view = NewView();
  EXPECT_EQ(view->WindowFrameItem()->text(), "Ansicht fixieren");
  EXPECT_EQ(view->SensorSetupItem()->text(), "Sensor einstellen");
  EXPECT_EQ(view->ViewPropertiesItem()->text(), "View Properties");
  EXPECT_EQ(view->Descriptor(), "Digitalanzeige");
  host.Lng = nullptr;
}
