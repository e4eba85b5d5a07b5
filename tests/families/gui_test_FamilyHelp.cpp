// Every help topic a family's dialogs open has its page in the family's help
// shipped with the program (copied beside the tests). The help file is named
// as the device base names it, from the family device's help stem, and the
// topics are the ones the dialogs' Help buttons open.

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>

#include "DialogTestSupport.h"
#include "app/gui/QtUiDispatcher.h"
#include "bus/NexComSocket.h"
#include "families/gui/CustomDeviceDialog.h"
#include "families/jv/JVEmissTransmDlg.h"
#include "families/jv/JVSetupDlg.h"
#include "families/jv/JVdevice.h"
#include "families/jv/JVfixCurrentDlg.h"
#include "families/qj/QJEmissTransmDlg.h"
#include "families/qj/QJMaintenanceDlg.h"
#include "families/qj/QJSetupDlg.h"
#include "families/qj/QJdevice.h"
#include "families/wq/WQEmissTransmDlg.h"
#include "families/wq/WQMaintenanceDlg.h"
#include "families/wq/WQSetupDlg.h"
#include "families/wq/WQdevice.h"
#include "families/yd/YDEmissTransmDlg.h"
#include "families/yd/YDMaintenanceDlg.h"
#include "families/yd/YDSetupDlg.h"
#include "families/yd/YDdevice.h"
#include "families/zkv/ZKVEmissTransmDlg.h"
#include "families/zkv/ZKVMaintenanceDlg.h"
#include "families/zkv/ZKVSetupDlg.h"
#include "families/zkv/ZKVdevice.h"
#include "families/zq/ZQEmissTransmDlg.h"
#include "families/zq/ZQMaintenanceDlg.h"
#include "families/zq/ZQSetupDlg.h"
#include "families/zq/ZQdevice.h"

namespace {

// Takes the place of the desktop's browser.
class TOpenedUrls : public QObject {
  Q_OBJECT
public:
  QList<QUrl> urls;
  Q_INVOKABLE void open(const QUrl& url) { urls << url; }
};

using TDialogMaker = std::function<std::unique_ptr<TCustomDeviceDialog>()>;

template <class T, class... A>
TDialogMaker Make(A... args) {
  return [=] { return std::make_unique<T>(args...); };
}

struct TFamilyHelp {
  const char* Family;
  std::function<std::shared_ptr<TNexCustomDevice>(TNexComSocket*)> Device;
  std::vector<TDialogMaker> Dialogs;
};

template <class T>
std::shared_ptr<TNexCustomDevice> DeviceOf(TNexComSocket* line) {
  return TNexCustomDevice::Create<T>(line);
}

const TFamilyHelp Families[] = {
    {"QJ",
     &DeviceOf<TQJdevice>,
     {Make<TQJSetupDlg>(), Make<TQJMaintenanceDlg>(), Make<TQJEmissTransmDlg>(TAsciiEmissTransmDlg::Emissivity),
      Make<TQJEmissTransmDlg>(TAsciiEmissTransmDlg::Transmissivity)}},
    {"JV",
     &DeviceOf<TJVdevice>,
     {Make<TJVSetupDlg>(), Make<TEmissTransmDlg>(TEmissTransmDlg::Emissivity),
      Make<TEmissTransmDlg>(TEmissTransmDlg::Transmissivity), Make<TJVfixCurrentDlg>()}},
    {"ZQ",
     &DeviceOf<TZQdevice>,
     {Make<TZQSetupDlg>(), Make<TZQMaintenanceDlg>(), Make<TZQEmissTransmDlg>(TAsciiEmissTransmDlg::Emissivity),
      Make<TZQEmissTransmDlg>(TAsciiEmissTransmDlg::Transmissivity)}},
    {"WQ",
     &DeviceOf<TWQDevice>,
     {Make<TWQSetupDlg>(), Make<TWQMaintenanceDlg>(), Make<TWQEmissTransmDlg>(TAsciiEmissTransmDlg::Emissivity),
      Make<TWQEmissTransmDlg>(TAsciiEmissTransmDlg::Transmissivity)}},
    {"YD",
     &DeviceOf<TYDdevice>,
     {Make<TYDSetupDlg>(), Make<TYDMaintenanceDlg>(), Make<TYDEmissTransmDlg>(TAsciiEmissTransmDlg::Emissivity),
      Make<TYDEmissTransmDlg>(TAsciiEmissTransmDlg::Transmissivity)}},
    // The approximation of any head opens the same topics.
    {"ZKV",
     &DeviceOf<TZKVdevice>,
     {Make<TZKVSetupDlg>(), Make<TZKVMaintenanceDlg>(), Make<TZKVEmissTransmDlg>(0, TAsciiEmissTransmDlg::Emissivity),
      Make<TZKVEmissTransmDlg>(0, TAsciiEmissTransmDlg::Transmissivity)}},
};

}  // namespace

class FamilyHelp : public ::testing::Test {
protected:
  void SetUp() override {
    installQtUiDispatcher();
    SetMessageBoxHandler([this](const std::string& text, const std::string&, int) {
      messages.push_back(text);
      return idOK;
    });
    QDesktopServices::setUrlHandler("file", &opened, "open");
  }
  void TearDown() override {
    QDesktopServices::unsetUrlHandler("file");
    SetMessageBoxHandler(nullptr);
  }

  // Clicks the dialog's Help button: one existing page of the family's
  // help, in the shipped Help folder, and no box.
  void ExpectHelpPage(TCustomDeviceDialog& dialog, const std::string& helpFile,
                      const std::filesystem::path& folder) {
    dialog.SetHelpFile(helpFile);
    opened.urls.clear();
    messages.clear();
    auto* help = dialog.findChild<QPushButton*>("ButtonHelp");
    ASSERT_NE(help, nullptr);
    help->click();
    EXPECT_EQ(messages, std::vector<std::string>{});
    ASSERT_EQ(opened.urls.size(), 1);
    const std::filesystem::path page = opened.urls.front().toLocalFile().toStdString();
    EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
    EXPECT_EQ(page.parent_path().parent_path().parent_path(), folder) << page;
  }

  std::vector<std::string> messages;
  TOpenedUrls opened;
};

// Every dialog is checked, so that one run names every missing page.
TEST_F(FamilyHelp, EveryTopicTheDialogsOpenHasItsPage) {
  const std::filesystem::path folder =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "Help";
  TNexComSocket line;
  for (const TFamilyHelp& family : Families) {
    SCOPED_TRACE(family.Family);
    const std::string helpFile = (folder / (family.Device(&line)->HelpPrefix + "_English.chm")).string();
    for (const TDialogMaker& make : family.Dialogs) {
      const std::unique_ptr<TCustomDeviceDialog> dialog = make();
      SCOPED_TRACE(dialog->objectName().toStdString() + " " + dialog->windowTitle().toStdString());
      ExpectHelpPage(*dialog, helpFile, folder);
    }
  }
}

#include "gui_test_FamilyHelp.moc"
