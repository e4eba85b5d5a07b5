// The record list window, its grid and its dialogs as real widgets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <deque>
#include <fstream>

#include "../app/GuiTestSupport.h"
#include "app/Language.h"
#include "recording/IniFile.h"
#include "views/ListView.h"
#include "views/ListViewSetupDlg.h"
#include "views/ListViewTrigger.h"
#include "views/ListViewTriggerDlg.h"
#include "views/QtListGrid.h"
#include "views/vfListView.h"
#include "ViewsCoreFixture.h"
#include "ViewsTestSupport.h"

namespace {

class RecordListWindow : public TTrackListFixture {
protected:
  void SetUp() override {
    TTrackListFixture::SetUp();
    host.Folder = dir.File("");
    area = new QMdiArea;
    window.setCentralWidget(area);
    window.resize(800, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SetMessageBoxHandler([this](const std::string& text, const std::string&, int) {
      Messages.push_back(text);
      const int a = Answers.empty() ? idNo : Answers.front();
      if (!Answers.empty())
        Answers.pop_front();
      return a;
    });
  }
  void TearDown() override {
    SetMessageBoxHandler(nullptr);
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  TvfListView* NewView() { return TvfListView::CreateNew(area, &host, 0); }
  // Runs a dialog's checks from inside its event loop, then closes it.
  template <class D, class F>
  static void WhileOpen(F check) {
    QTimer::singleShot(0, [check] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) {
          check(*d);
          d->reject();
        }
    });
  }

  TTempDir dir;
  QMainWindow window;
  QMdiArea* area = nullptr;
  std::vector<std::string> Messages;
  std::deque<int> Answers;
};

}  // namespace

TEST_F(RecordListWindow, TheCommandsWindowLogsItsTracks) {
  TvfListView* view = NewView();
  TNexListView& l = view->List();
  EXPECT_EQ(view->ComponentName(), "vfListView");
  EXPECT_EQ(l.IndexMask(), (std::vector<int>{0, 1})) << "one column per set of a list of several";
  EXPECT_EQ(l.FileName(), "TextExport.TXT");
  EXPECT_EQ(NewView()->List().FileName(), "TextExport1.TXT");
  EXPECT_EQ(view->RecordingButton()->text(), "Start Recording");
  l.SetUpdateInterval(0);
  list->Sets(1)->AlarmCheck = true;
  for (int i = 0; i < 5; ++i) {
    Add(0, 20.0f + i, 1);
    Add(1, 80.0f + i, 1);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return l.QueueSize() == 0 && l.CompletedLines() == 4; }, 5000));
  EXPECT_EQ(l.Cell(1, l.CurrentLine()), "24.0");
  EXPECT_EQ(l.Cell(2, l.CurrentLine()), "84.0");
  EXPECT_EQ(l.CellColors(2, l.CurrentLine()).Back, host.Colors[asAlarmHigh]);
  // Scrolling the current line out of view pauses the update.
  view->resize(400, 200);
  QCoreApplication::processEvents();
  for (int i = 0; i < 30; ++i)
    Add(0, 30.0f + i);
  EXPECT_TRUE(QTest::qWaitFor([&] { return l.QueueSize() == 0; }, 5000));
  view->Grid()->verticalScrollBar()->setValue(l.FixedRows());
  EXPECT_TRUE(l.UpdatePaused());
  EXPECT_EQ(view->UpdateButton()->text(), "Continue Update");
  view->UpdateButton()->click();
  EXPECT_FALSE(l.UpdatePaused());
}

TEST_F(RecordListWindow, SetupRefusesAnotherWindowsFileAndKeepsAnExistingOne) {
  TvfListView* first = NewView();
  TvfListView* second = NewView();
  bool checked = false;
  WhileOpen<TListViewSetupDlg>([&](TListViewSetupDlg& dlg) {
    // Another window's file in other case.
    dlg.FileNameEdit()->setText("textexport.txt");
    dlg.Edited();
    EXPECT_FALSE(dlg.Apply());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("already in use"), std::string::npos);
    // An existing file, no append: "No" keeps the dialog and the view.
    std::ofstream(dir.File("Kept.txt")) << "x";
    dlg.FileNameEdit()->setText("Kept");
    EXPECT_FALSE(dlg.Apply());
    EXPECT_NE(Messages.back().find("It will be overwritten"), std::string::npos);
    EXPECT_EQ(dlg.View()->List().FileName(), "TextExport1.TXT");
    Answers = {idYes};
    dlg.TrackBox(0, 1)->setChecked(true);
    EXPECT_TRUE(dlg.Apply());
    EXPECT_EQ(dlg.View()->List().FileName(), dir.File("Kept.txt"));
    EXPECT_EQ(dlg.View()->List().IndexMask(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(dlg.View()->List().EntryMask(), (std::vector<int>{0, 1, 0}));
    checked = true;
  });
  second->ShowSetup();
  EXPECT_TRUE(checked);
  EXPECT_EQ(first->List().FileName(), "TextExport.TXT");
}

TEST_F(RecordListWindow, ASourceWithoutBusMasterIsRefused) {
  TTrackList loaded;
  loaded.SetListCount(1);
  host.Lists.push_back(&loaded);
  TvfListView* view = NewView();
  bool checked = false;
  WhileOpen<TListViewSetupDlg>([&](TListViewSetupDlg& dlg) {
    dlg.SourceList()->setCurrentIndex(1);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "ComSocket lost!");
    EXPECT_EQ(dlg.SourceList()->currentIndex(), 0);
    EXPECT_EQ(dlg.ChosenList(), list.get());
    checked = true;
  });
  view->ShowSetup();
  EXPECT_TRUE(checked);
}

TEST_F(RecordListWindow, TriggerTablesTakeOneTimerAndComeBackFromTheConfiguration) {
  TvfListView* view = NewView();
  bool checked = false;
  WhileOpen<TListViewSetupDlg>([&](TListViewSetupDlg& setup) {
    TListViewTriggerDlg dlg(&setup);
    dlg.ChooseDevice(0, 0, 2);  // timer
    dlg.ChooseDevice(0, 1, 2);  // a second timer is refused
    EXPECT_NE(Messages.back().find("only one Timer Event"), std::string::npos);
    dlg.ChooseDevice(0, 1, 3);  // set 0
    dlg.EditCell(0, TListViewTriggerDlg::colCondition, 2);
    auto* box = qobject_cast<QComboBox*>(dlg.Editor());
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(2);
    emit box->activated(2);
    EXPECT_EQ(dlg.Model(0).Cell(TListViewTriggerDlg::colCondition, 2), "below");
    dlg.ChooseDevice(1, 4, 1);  // line count, off table
    dlg.PreLines()->setValue(3);
    dlg.Accept();
    // The window has them at once, the setup's copies too.
    EXPECT_EQ(view->Trigger().TrgOn, setup.TrgOn);
    EXPECT_EQ(view->Trigger().TrgOff, setup.TrgOff);
    EXPECT_EQ(view->Trigger().PreTriggerlines, 3);
    EXPECT_TRUE(view->SetupChanged());
    ASSERT_EQ(setup.TrgOn.size(), 2u);
    EXPECT_EQ(setup.TrgOn[0].DevIdx, TTriggerEvent::Timer);
    EXPECT_EQ(setup.TrgOn[1].Cond, TTriggerEvent::Below);
    ASSERT_EQ(setup.TrgOff.size(), 1u);
    setup.TrgOn[0].Value = 60;
    setup.TrgOff[0].Value = 12;
    setup.TriggeredRecording()->setChecked(true);
    EXPECT_TRUE(setup.Apply());
    checked = true;
  });
  view->ShowSetup();
  ASSERT_TRUE(checked);
  EXPECT_TRUE(view->Trigger().TriggerEnable());
  EXPECT_EQ(view->Trigger().PreTriggerlines, 3);
  view->List().SetIndexMask({0, 0, 1});
  view->List().SetEntryMask({0, 1, 0});

  TIniFile ini(dir.File("list.cfg"));
  view->WriteToIni(ini, "vfListView");
  const std::vector<std::string> keys = ini.ReadSection("vfListView");
  auto at = [&](const char* k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
  EXPECT_LT(at("Title"), at("TriggerEnable"));
  EXPECT_LT(at("AutoSave"), at("TrgOnDevIdx0"));
  EXPECT_LT(at("TrgOffLogOp0"), at("ColCount"));
  auto* back = new TvfListView("vfListView_2", &host);
  area->addSubWindow(back);
  back->ReadFromIni(ini, "vfListView");
  EXPECT_EQ(back->List().IndexMask(), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(back->List().EntryMask(), (std::vector<int>{0, 1, 0}));
  ASSERT_EQ(back->List().Groups().size(), 1u);
  EXPECT_EQ(back->List().Groups()[0].Caption, "Device 1");
  EXPECT_EQ(back->Trigger().TrgOn, view->Trigger().TrgOn);
  EXPECT_EQ(back->Trigger().TrgOff, view->Trigger().TrgOff);
  EXPECT_EQ(back->Trigger().OffLineCount(), 12);
  EXPECT_EQ(back->Trigger().PreTriggerlines, 3);
  EXPECT_TRUE(back->Trigger().TriggerEnable());
  EXPECT_FALSE(back->Trigger().Armed());
}
