#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "../app/GuiTestSupport.h"
#include "recording/FormatProfile.h"
#include "views/DesktopHelpViewer.h"
#include "views/InstrumentViewSetupDlg.h"
#include "views/SetValueViewSetupDlg.h"
#include "views/DigitViewSetupDlg.h"
#include "views/ScrollingImageSetupDlg.h"
#include "views/controls/Axis.h"
#include "views/controls/FEdit.h"
#include "views/controls/MySpinEdit.h"
#include "views/controls/OrbArrowLine.h"
#include "views/controls/OrbDraw.h"
#include "views/controls/Ranger.h"

namespace {

std::string ArtefactPath(const std::string& name, const TTempFolder& fallback) {
  const char* dir = std::getenv("VINDREL_TEST_ARTEFACTS");
  if (!dir || !*dir)
    return (fallback.path / name).string();
  std::filesystem::create_directories(dir);
  return std::string(dir) + "/" + name;
}

void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons, mods);
  QApplication::sendEvent(w, &e);
}

}  // namespace

TEST(FEditWidget, TypingEnterAndLeaving) {
  QWidget form;
  auto* edit = new TFEdit(&form);
  auto* other = new QLineEdit(&form);
  auto* layout = new QVBoxLayout(&form);
  layout->addWidget(edit);
  layout->addWidget(other);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  int events = 0;
  edit->OnValue = [&] { ++events; };

  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "12a.5");  // the letter is refused
  EXPECT_EQ(edit->text(), "12.5");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(events, 1);
  EXPECT_DOUBLE_EQ(edit->Value(), 12.5);
  other->setFocus();  // leaving without typing again: no second event
  QTest::qWait(20);
  EXPECT_EQ(events, 1);

  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "150");
  other->setFocus();  // leaving after typing commits, clamped
  QTest::qWait(20);
  EXPECT_EQ(events, 2);
  EXPECT_EQ(edit->text(), "100.0");

  edit->SetDisabledString("---");
  edit->SetShowDisabledString(true);
  edit->setEnabled(false);
  EXPECT_EQ(edit->text(), "---");
  edit->setEnabled(true);
  EXPECT_EQ(edit->text(), "100.0");
}

TEST(SpinEditWidget, ButtonsAndHex) {
  TMySpinEdit spin;
  int changes = 0;
  spin.OnChange = [&] { ++changes; };
  spin.SetCaption("mA");
  spin.Model().SetMax(0xFFFF);
  spin.SetPosition(9);
  auto buttons = spin.findChildren<QToolButton*>();
  ASSERT_EQ(buttons.size(), 2);
  buttons[0]->click();
  EXPECT_EQ(spin.Position(), 10);
  EXPECT_EQ(spin.Edit()->text(), "10");
  spin.Model().SetHexMode(true);
  buttons[0]->click();
  EXPECT_EQ(spin.Edit()->text(), "000B");
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(buttons[0]->autoRepeatDelay(), 1000);
  EXPECT_EQ(buttons[0]->autoRepeatInterval(), 250);
}

TEST(RangerWidget, DraggingAThumb) {
  TRanger r(Qt::Vertical);
  r.resize(30, 206);  // track of 206 - 3 - 3 - 10 = 190 pixels
  r.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&r));
  TRangerModel& m = r.Model();
  m.SetMinDelta(10);
  EXPECT_EQ(m.TrackLength(), 190);
  int enter = 0, exit = 0, changes = 0;
  r.OnMoveEnter = [&] { ++enter; };
  r.OnMoveExit = [&] { ++exit; };
  r.OnChange = [&] { ++changes; };
  const int x = 15;
  auto y = [&](double v) { return 3 + 5 + m.ValueToPixel(v); };
  Mouse(&r, QEvent::MouseButtonPress, {x, y(80)});
  Mouse(&r, QEvent::MouseMove, {x, y(95)});
  EXPECT_NEAR(m.Pos2(), 95, 1);
  Mouse(&r, QEvent::MouseMove, {x, y(0)});  // cannot pass the lower thumb
  EXPECT_DOUBLE_EQ(m.Pos2(), m.Pos1() + 10);
  Mouse(&r, QEvent::MouseButtonRelease, {x, y(0)});
  EXPECT_EQ(enter, 1);
  EXPECT_EQ(exit, 1);
  EXPECT_GE(changes, 2);
  SaveArtefact(&r, "views_ranger");
}

TEST(ArrowLineWidget, HorizontalDoubleArrow) {
  TOrbArrowLine line;
  line.resize(100, 9);
  line.SetColor(clRed);
  line.SetLineStyle(LineStyleBit(lsTopLeftArrow) | LineStyleBit(lsBottomRightArrow));
  const QImage img = line.grab().toImage();
  auto red = [&](int x, int y) { return QColor(img.pixel(x, y)).red() > 200 && QColor(img.pixel(x, y)).green() < 80; };
  EXPECT_TRUE(red(50, 4));  // the line through the middle
  EXPECT_FALSE(red(50, 0));
  EXPECT_TRUE(red(7, 2));   // both heads are wider than the line
  EXPECT_TRUE(red(92, 6));
}

TEST(AxisWidget, FollowsItsThicknessAndDraws) {
  TFormatProfile profile = TFormatProfile::Pinned();
  TAxis axis("YAxis");
  axis.Logic().SetFormatProfile(&profile);
  axis.resize(10, 300);
  axis.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&axis));
  axis.Logic().SetRange(100, 0);
  EXPECT_EQ(axis.height(), 300);
  EXPECT_EQ(axis.width(), axis.Logic().NeededThickness());
  EXPECT_GT(axis.width(), 10);
  EXPECT_FALSE(axis.Logic().MainTicks().empty());
  SaveArtefact(&axis, "views_axis_vertical");

  TGraphAxis time("XAxis", orHorizontal);
  time.Logic().SetFormatProfile(&profile);
  int sizeChanges = 0;
  QObject::connect(&time, &TGraphAxis::SizeChanged, [&] { ++sizeChanges; });
  time.resize(400, 5);
  time.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&time));
  time.Logic().SetScaleMode(smTimeAbsolute);
  time.Logic().SetRange(45000.5 + 600.0 / 86400, 45000.5);
  EXPECT_GE(sizeChanges, 1);
  EXPECT_EQ(time.height(), time.Logic().NeededThickness());
  SaveArtefact(&time, "views_axis_time");
  time.resize(0, 0);  // minimised
  time.grab();
}

TEST(OrbDrawWidget, PreviewAndPdf) {
  TTempFolder dir;
  TOrbDraw draw;
  draw.resize(210, 297);
  TBitmapData logo;
  logo.Width = logo.Height = 8;
  logo.Pixels.assign(64, 0xFF2060C0u);
  TOrbDrawPage& page = draw.Page();
  page.AddText({20, 20, 190, 30}, TMyFont{"Courier New", 14, TFontRecord::fsBold, clBlack}, taCenter,
               "Final Test Report");
  page.AddText({20, 40, 100, 46}, TMyFont{"Courier New", 10, 0, clBlack}, taLeftJustify, "Model:");
  page.AddRect({15, 15, 195, 282});
  page.AddLine({20, 35, 190, 35});
  page.AddImage({170, 40, 190, 60}, {}, 0, logo);
  SaveArtefact(&draw, "views_orbdraw_preview");
  const QImage preview = draw.grab().toImage();
  EXPECT_NE(preview.pixel(180, 50), QColor(Qt::white).rgb());  // the image, scaled

  const std::string pdf = ArtefactPath("views_orbdraw_report.pdf", dir);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  draw.Print(printer);
  QFile f(QString::fromStdString(pdf));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(5).startsWith("%PDF"));
  EXPECT_GT(f.size(), 1000);
}

// Takes the place of the desktop's browser.
class TOpenedUrls : public QObject {
  Q_OBJECT
public:
  QList<QUrl> urls;
  Q_INVOKABLE void open(const QUrl& url) { urls << url; }
};

// The help shipped with the program (copied beside the test programs): a
// page for every topic the windows open, handed to the desktop as a file.
TEST(HelpViewer, EveryTopicHasItsPage) {
  TOpenedUrls opened;
  QDesktopServices::setUrlHandler("file", &opened, "open");
  const std::filesystem::path help =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "Help" / "English.chm";
  TDesktopHelpViewer viewer(help);
  const char* const topics[] = {"0qem", TDigitViewSetupDlg::HelpTopic, TScrollingImageSetupDlg::HelpTopic,
                                TInstrumentViewSetupDlg::HelpTopic, TSetValueViewSetupDlg::HelpTopic};
  for (const char* topic : topics) {
    SCOPED_TRACE(topic);
    EXPECT_EQ(viewer.ShowTopic(topic), TDesktopHelpViewer::TResult::Shown);
    ASSERT_FALSE(opened.urls.isEmpty());
    EXPECT_EQ(opened.urls.back().toLocalFile().toStdString(), viewer.Page(topic).string());
  }
  QDesktopServices::unsetUrlHandler("file");

  TTempFolder dir;
  TDesktopHelpViewer none(dir.path / "English.chm");
  EXPECT_EQ(none.ShowTopic("4853"), TDesktopHelpViewer::TResult::Missing);
  EXPECT_EQ(none.ShowTopic(""), TDesktopHelpViewer::TResult::Missing);
  EXPECT_EQ(opened.urls.size(), static_cast<qsizetype>(std::size(topics)));
}

#include "gui_test_controls.moc"
