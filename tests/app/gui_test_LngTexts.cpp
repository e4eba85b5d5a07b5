#include "GuiTestSupport.h"

#include "app/Language.h"
#include "app/gui/LngTexts.h"
#include "app/gui/PasswordDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const std::string German =
    "[Main]\n"
    "IniID=Vindrel Language File\n"
    "Language=Deutsch\n"
    "[Common]\n"
    "OKBtn=Übernehmen\n"
    "CancelBtn=Abbrechen\n"
    "cbUnitItem1=Fahrenheit\n"
    "[PasswordDlg]\n"
    "PasswordDlg=Passwortabfrage\n"
    "lblPassword=Passwort eingeben:\n"
    "CancelBtn=Zurück\n"
    "[TestDlg]\n"
    "TestDlg=Testfenster\n"
    "gbUnits=Einheiten\n"
    "chkAuto=Automatisch\n"
    "chkAutoHint=Schaltet selbst\n"
    "cbUnitItem0=Celsius (Grad)\n"
    "memoLine1=Zweite Zeile\n"
    "tsSecond=Zweite Seite\n"
    "[MainMenu]\n"
    "mFile=&Datei\n"
    "mOpen=Öffnen\n"
    "[ActionList]\n"
    "acPollData=Daten abfragen\n"
    "acPollDataHint=Abfrage starten/stoppen\n"
    "[Messages]\n"
    "DevNotInit=Gerät # nicht initialisiert!\\nBitte zuerst suchen!\n"
    "Warning=Warnung\n";

struct TTestDlg : QDialog {
  QGroupBox* units;
  QCheckBox* autoBox;
  QComboBox* unit;
  QPlainTextEdit* memo;
  QTabWidget* tabs;
  QLabel* unnamed;
  TTestDlg() {
    setObjectName("TestDlg");
    setWindowTitle("Test Dialog");
    auto* layout = new QVBoxLayout(this);
    units = new QGroupBox("Units", this);
    units->setObjectName("gbUnits");
    auto* inner = new QVBoxLayout(units);
    autoBox = new QCheckBox("Automatic", units);
    autoBox->setObjectName("chkAuto");
    unit = new QComboBox(units);
    unit->setObjectName("cbUnit");
    unit->addItems({"Celsius", "Fahrenheit?", "Kelvin"});
    unit->setCurrentIndex(2);
    inner->addWidget(autoBox);
    inner->addWidget(unit);
    memo = new QPlainTextEdit("first line\nsecond line", this);
    memo->setObjectName("memo");
    tabs = new QTabWidget(this);
    auto* page1 = new QWidget;
    page1->setObjectName("tsFirst");
    auto* page2 = new QWidget;
    page2->setObjectName("tsSecond");
    tabs->addTab(page1, "First");
    tabs->addTab(page2, "Second");
    unnamed = new QLabel("stays", this);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKBtn");
    layout->addWidget(units);
    layout->addWidget(memo);
    layout->addWidget(tabs);
    layout->addWidget(unnamed);
    layout->addWidget(ok);
  }
};

struct LngTexts : ::testing::Test {
  TTempFolder folder;
  std::unique_ptr<const TIniFile> lng;
  void SetUp() override {
    lng = OpenLanguageFile(folder.Write("Deutsch.lng", German));
    ASSERT_TRUE(lng);
  }
  void TearDown() override { SetMessageBoxHandler(nullptr); }
};

}  // namespace

TEST_F(LngTexts, GermanFileChangesThePasswordDialog) {
  TPasswordDlg dlg;
  dlg.SetLngFile(lng.get());
  EXPECT_EQ(dlg.windowTitle(), "Passwortabfrage");
  EXPECT_EQ(dlg.findChild<QLabel*>("lblPassword")->text(), "Passwort eingeben:");
  EXPECT_EQ(dlg.findChild<QPushButton*>("CancelBtn")->text(), "Zurück");    // own section first
  EXPECT_EQ(dlg.findChild<QPushButton*>("OKBtn")->text(), "Übernehmen");    // from "Common"
  dlg.show();
  SaveArtefact(&dlg, "PasswordDlg-de");

  TPasswordDlg english;
  english.SetLngFile(nullptr);
  EXPECT_EQ(english.windowTitle(), "Password Dialog");
  EXPECT_EQ(english.findChild<QPushButton*>("CancelBtn")->text(), "Cancel");
}

TEST_F(LngTexts, EveryKindOfControl) {
  TTestDlg dlg;
  ApplyTexts(&dlg, lng.get(), "TestDlg");
  EXPECT_EQ(dlg.windowTitle(), "Testfenster");
  EXPECT_EQ(dlg.units->title(), "Einheiten");
  EXPECT_EQ(dlg.autoBox->text(), "Automatisch");
  EXPECT_EQ(dlg.autoBox->toolTip(), "Schaltet selbst");
  EXPECT_EQ(dlg.unit->itemText(0), "Celsius (Grad)");
  EXPECT_EQ(dlg.unit->itemText(1), "Fahrenheit");  // "Common"
  EXPECT_EQ(dlg.unit->itemText(2), "Kelvin");      // neither: stays
  EXPECT_EQ(dlg.unit->currentIndex(), 2);
  EXPECT_EQ(dlg.memo->toPlainText(), "first line\nZweite Zeile");
  EXPECT_EQ(dlg.tabs->tabText(0), "First");
  EXPECT_EQ(dlg.tabs->tabText(1), "Zweite Seite");
  EXPECT_EQ(dlg.unnamed->text(), "stays");
  EXPECT_EQ(dlg.findChild<QPushButton*>("OKBtn")->text(), "Übernehmen");
}

TEST_F(LngTexts, WrittenTextsReadBackTheSame) {
  TTestDlg source;
  source.autoBox->setToolTip("Switches itself");
  TIniFile out((folder.path / "out.lng").string());
  WriteTexts(&source, &out, "TestDlg");
  EXPECT_EQ(out.ReadString("TestDlg", "cbUnitItem2"), "Kelvin");
  EXPECT_EQ(out.ReadString("TestDlg", "memoLine0"), "first line");
  EXPECT_EQ(out.ReadString("TestDlg", "tsFirst"), "First");
  EXPECT_EQ(out.ReadString("TestDlg", "chkAutoHint"), "Switches itself");
  EXPECT_FALSE(out.ValueExists("TestDlg", "gbUnitsHint"));  // empty hints are not written
  for (const std::string& key : out.ReadSection("TestDlg")) EXPECT_NE(key.rfind("qt_", 0), 0u) << key;

  TIniFile reread(out.FileName());
  TTestDlg target;
  target.autoBox->setText("changed");
  target.unit->setItemText(2, "changed");
  ApplyTexts(&target, &reread, "TestDlg");
  EXPECT_EQ(target.autoBox->text(), "Automatic");
  EXPECT_EQ(target.unit->itemText(2), "Kelvin");
}

TEST_F(LngTexts, MenusAndActions) {
  QMenu file("File");
  file.menuAction()->setObjectName("mFile");
  QAction* open = file.addAction("Open");
  open->setObjectName("mOpen");
  QMenu* sub = file.addMenu("Recent");
  QAction* unnamed = sub->addAction("keep");
  QMenu bar;
  bar.addMenu(&file);
  ApplyMenuTexts(&bar, lng.get(), "MainMenu");
  EXPECT_EQ(file.menuAction()->text(), "&Datei");
  EXPECT_EQ(open->text(), "Öffnen");
  EXPECT_EQ(unnamed->text(), "keep");

  QAction poll("Poll Data");
  poll.setObjectName("acPollData");
  poll.setToolTip("Start/Stop Poll Data");
  QAction digital("Digital");
  digital.setObjectName("acDigital");
  digital.setToolTip("Show a new Digital View");
  ApplyActionTexts({&poll, &digital}, lng.get(), "ActionList");
  EXPECT_EQ(poll.text(), "Daten abfragen");
  EXPECT_EQ(poll.toolTip(), "Abfrage starten/stoppen");
  EXPECT_EQ(digital.text(), "Digital");
  EXPECT_EQ(digital.toolTip(), "Show a new Digital View");
}

TEST_F(LngTexts, MessageBoxBreaksTheLineAndReturnsTheButton) {
  InstallQtMessageBox();
  QString text, title;
  WhenModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_TRUE(box);
    text = box->text();
    title = box->windowTitle();
    SaveArtefact(box, "MessageBox-de");
    box->button(QMessageBox::Yes)->click();
  });
  int r = ShowLngMessage(lng.get(), "DevNotInit", "Device # not initialized!", mbYesNo, "Warning", "Ofen");
  EXPECT_EQ(r, idYes);
  EXPECT_EQ(text, "Gerät Ofen nicht initialisiert!\nBitte zuerst suchen!");
  EXPECT_EQ(title, "Warnung");

  WhenModal([&](QWidget* w) {
    title = w->windowTitle();
    static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(ShowLngMessage(nullptr, "DevNotInit", "Device # not initialized!", mbOK, "Warning", "Kiln"), idOK);
  EXPECT_EQ(title, "Warning");
}
