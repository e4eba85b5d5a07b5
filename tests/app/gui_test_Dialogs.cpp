#include "GuiTestSupport.h"

#include "app/AccessLock.h"
#include "app/Language.h"
#include "app/PasswordHash.h"
#include "app/gui/AboutDlg.h"
#include "app/gui/ClosingBox.h"
#include "app/gui/FileHistDlg.h"
#include "app/gui/HistoryDeleteDlg.h"
#include "app/gui/LngTexts.h"
#include "app/gui/PasswordDlg.h"
#include "app/gui/StarterDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

const std::string German =
    "[Main]\nIniID=Vindrel Language File\nLanguage=Deutsch\n"
    "[Common]\nOKBtn=OK\nCancelBtn=Abbrechen\n"
    "[StarterDlg]\npnlWelcome=Willkommen bei\nOpenCfgBtn=Vorhandene Konfiguration öffnen\n"
    "[FileHistDlg]\nOpenCfgTitle=Konfiguration laden\n"
    "[MainForm]\nClosing=Wird beendet...\n";

void Click(QWidget* dlg, const char* button) {
  auto* b = dlg->findChild<QPushButton*>(button);
  ASSERT_TRUE(b) << button;
  b->click();
}

}  // namespace

TEST(PasswordDlg, MaskedStartsEmptyAndFeedsTheAccessLock) {
  TPasswordDlg dlg;
  EXPECT_EQ(dlg.PasswordEdit()->echoMode(), QLineEdit::Password);

  TAccessLock lock([] { return int64_t(0); }, 1000);
  lock.SetPassword(0, "Admin");
  const TIniFile* lng = nullptr;
  lock.SetPrompt(dlg.Prompt(&lng));

  QString seen = "not shown";
  WhenModal([&](QWidget*) {
    seen = dlg.PasswordEdit()->text();
    QTest::keyClicks(dlg.PasswordEdit(), "admin");
    Click(&dlg, "OKBtn");
  });
  EXPECT_FALSE(lock.CheckAccess(arAdministrator));  // case counts
  EXPECT_EQ(seen, "");
  EXPECT_EQ(dlg.PasswordEdit()->text(), "");  // nothing kept after closing

  WhenModal([&](QWidget*) {
    seen = dlg.PasswordEdit()->text();
    QTest::keyClicks(dlg.PasswordEdit(), "Admin");
    SaveArtefact(&dlg, "PasswordDlg");
    QTest::keyClick(dlg.PasswordEdit(), Qt::Key_Return);
  });
  EXPECT_TRUE(lock.CheckAccess(arAdministrator));
  EXPECT_EQ(seen, "");  // the field starts empty again

  lock.Revoke();
  WhenModal([&](QWidget*) {
    QTest::keyClicks(dlg.PasswordEdit(), "Admin");
    Click(&dlg, "CancelBtn");
  });
  EXPECT_FALSE(lock.CheckAccess(arViews));
}

TEST(StarterDlg, WelcomeAndAnswers) {
  TTempFolder folder;
  auto lng = OpenLanguageFile(folder.Write("de.lng", German));
  TStarterDlg dlg("Zentavo Vindrel");
  EXPECT_EQ(dlg.WelcomeText(), "Welcome to Zentavo Vindrel");
  EXPECT_EQ(dlg.windowTitle(), "Starter");

  WhenModal([&](QWidget*) { Click(&dlg, "OpenCfgBtn"); });
  EXPECT_EQ(dlg.Execute(lng.get()), idYes);
  EXPECT_EQ(dlg.WelcomeText(), "Willkommen bei Zentavo Vindrel");
  EXPECT_EQ(dlg.findChild<QPushButton*>("OpenCfgBtn")->text(), "Vorhandene Konfiguration öffnen");

  WhenModal([&](QWidget*) { Click(&dlg, "NewCfgBtn"); });
  EXPECT_EQ(dlg.Execute(lng.get()), idNo);
  EXPECT_EQ(dlg.WelcomeText(), "Willkommen bei Zentavo Vindrel");  // the title once

  TIniFile out((folder.path / "out.lng").string());
  dlg.WriteLanguage(&out);
  EXPECT_EQ(out.ReadString("StarterDlg", "pnlWelcome"), "Willkommen bei");
}

TEST(FileHistDlg, ListChoice) {
  TFileHistDlg dlg;
  int browsed = 0;
  dlg.SetFileChooser([&](QWidget*, const QString&, const QString&) {
    ++browsed;
    return QString("/data/picked.cfg");
  });
  const std::vector<std::string> recent = {"/data/a.cfg", "/data/b.cfg", "/data/c.cfg"};

  WhenModal([&](QWidget*) {
    EXPECT_EQ(dlg.List()->currentRow(), 0);
    EXPECT_EQ(dlg.StatusText(), "/data/a.cfg");
    dlg.List()->setCurrentRow(2);
    EXPECT_EQ(dlg.StatusText(), "/data/c.cfg");
    SaveArtefact(&dlg, "FileHistDlg");
    Click(&dlg, "OKBtn");
  });
  EXPECT_TRUE(dlg.Execute(recent));
  EXPECT_EQ(dlg.FileName(), "/data/c.cfg");

  WhenModal([&](QWidget*) {
    QListWidget* list = dlg.List();
    QRect r = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    if (dlg.isVisible()) Click(&dlg, "CancelBtn");  // fails below instead of hanging
  });
  EXPECT_TRUE(dlg.Execute(recent));
  EXPECT_EQ(dlg.FileName(), "/data/b.cfg");

  WhenModal([&](QWidget*) { Click(&dlg, "CancelBtn"); });
  EXPECT_FALSE(dlg.Execute(recent));
  EXPECT_EQ(dlg.FileName(), "/data/a.cfg");  // nothing chosen: the first entry

  WhenModal([&](QWidget*) { Click(&dlg, "BrowseBtn"); });
  EXPECT_TRUE(dlg.Execute(recent));
  EXPECT_EQ(dlg.FileName(), "/data/picked.cfg");
  EXPECT_EQ(browsed, 1);
}

TEST(FileHistDlg, WithoutAListOnlyTheFileDialog) {
  TTempFolder folder;
  auto lng = OpenLanguageFile(folder.Write("de.lng", German));
  TFileHistDlg dlg;
  dlg.SetLngFile(lng.get());
  dlg.SetInitialDir("/data/Configurations");
  QString title, dir;
  QString answer = "/data/x.cfg";
  dlg.SetFileChooser([&](QWidget*, const QString& t, const QString& d) {
    title = t;
    dir = d;
    return answer;
  });
  EXPECT_TRUE(dlg.Execute({"/data/only.cfg"}));
  EXPECT_EQ(dlg.FileName(), "/data/x.cfg");
  EXPECT_EQ(title, "Konfiguration laden");
  EXPECT_EQ(dir, "/data/Configurations");
  EXPECT_FALSE(dlg.isVisible());

  answer.clear();
  dlg.SetFileName("/data/current.cfg");
  dlg.SetLngFile(nullptr);
  EXPECT_FALSE(dlg.Execute({}));
  EXPECT_EQ(dlg.FileName(), "/data/current.cfg");
  EXPECT_EQ(title, "Load Configuration File");
}

TEST(HistoryDeleteDlg, DeletesTheSelectedAndReturnsTheRest) {
  TTempFolder folder;
  auto cfg = [&](const std::string& n) {
    return folder.Write("Configurations/" + n, "[Main]\nIniID=Vindrel Cfg File\n").string();
  };
  std::vector<std::string> recent = {cfg("a.cfg"), cfg("b.cfg"), cfg("c.cfg")};
  std::filesystem::create_directories(folder.path / "Configurations" / "busy.cfg" / "x");
  recent.push_back((folder.path / "Configurations" / "busy.cfg").string());  // cannot be deleted

  THistoryDeleteDlg dlg;
  std::vector<std::string> asked;
  SetMessageBoxHandler([&](const std::string& text, const std::string&, int buttons) {
    asked.push_back(text);
    return buttons == mbYesNo ? int(idYes) : int(idOK);
  });
  WhenModal([&](QWidget*) {
    QListWidget* list = dlg.List();
    EXPECT_TRUE(list->item(0)->isSelected());
    list->item(0)->setSelected(false);
    list->item(1)->setSelected(true);
    list->item(3)->setSelected(true);
    Click(&dlg, "DeleteBtn");
    EXPECT_EQ(list->count(), 3);
    Click(&dlg, "CloseBtn");
  });
  std::vector<std::string> remaining = dlg.Execute(recent, {});
  SetMessageBoxHandler(nullptr);
  EXPECT_EQ(remaining, (std::vector<std::string>{recent[0], recent[2], recent[3]}));
  EXPECT_FALSE(std::filesystem::exists(recent[1]));
  EXPECT_TRUE(std::filesystem::exists(recent[0]));
  // The question names what goes, last entry first; then the refusal.
  EXPECT_EQ(asked, (std::vector<std::string>{"Delete these files and folders?\r\n" + recent[3] + "\r\n" + recent[1],
                                             "Can't delete File " + recent[3]}));
}

TEST(AboutDlg, ShowsTheFourTexts) {
  TAboutDlg dlg;
  dlg.SetTexts("Zentavo Vindrel", "Vindrel PC-Software", "Rev. 5.4.1", "Infrared thermometry");
  EXPECT_EQ(dlg.windowTitle(), "About");
  EXPECT_EQ(dlg.Text(2), "Rev. 5.4.1");
  dlg.show();
  SaveArtefact(&dlg, "AboutDlg");
}

TEST(ClosingBox, RunsTheStepsInTicksAndCloses) {
  TTempFolder folder;
  auto lng = OpenLanguageFile(folder.Write("de.lng", German));
  TClosingBox box;
  std::vector<int> order;
  QString shown;
  int r = box.Execute(lng.get(), "MainForm",
                      {[&] {
                         shown = box.Text();
                         order.push_back(1);
                       },
                       [&] {
                         order.push_back(2);
                         throw std::runtime_error("port would not close");
                       },
                       [&] { order.push_back(3); }});
  EXPECT_EQ(r, QDialog::Accepted);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(shown, "Wird beendet...");
  EXPECT_FALSE(box.isVisible());
}
