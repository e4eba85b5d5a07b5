#include "app/gui/Program.h"

#include <QApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "app/Language.h"
#include "app/WizardPlan.h"
#include "app/gui/CloseOutsideBoxes.h"
#include "app/gui/LngTexts.h"
#include "app/gui/MainForm.h"
#include "app/gui/QtUiDispatcher.h"
#include "bus/NexCustomDevice.h"
#include "families/FamilyList.h"
#include "families/zkv/ZKVdevice.h"
#include "families/gui/FamilyDialogs.h"
#include "recording/FormatProfile.h"
#include "serial/NexCommSimulation.h"
#include "serial/ThreadAccess.h"

namespace {

// Written by the signal handler, read by the UI thread.
int signalPipe[2] = {-1, -1};

void OnTerminate(int) {
  const char c = 1;
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
}

}  // namespace

void RegisterProgramFamilies() {
  RegisterFamilies();
  // A box lists its heads in the wizard's found devices: those it has
  // registered, the ones missing from its answering list as lost.
  RegisterDeviceHeads("ZKV", [](const TNexCustomDevice& d) {
    std::vector<bool> answering;
    const auto* box = dynamic_cast<const TZKVdevice*>(&d);
    if (!box) return answering;
    const std::vector<int> heads = box->Heads();
    std::vector<int> registered = box->RegisteredHeads();
    if (registered.empty()) registered = heads;
    for (const int head : registered) answering.push_back(std::find(heads.begin(), heads.end(), head) != heads.end());
    return answering;
  });
}

TProgram::TProgram(TFolders folders, std::vector<std::string> args) {
  // Before any worker runs: they format numbers and times too.
  TFormatProfile::SetCurrent(TFormatProfile::FromLocale());
  installQtUiDispatcher();
  InstallQtMessageBox();
  // The general error report: workers' and commands' errors in a box.
  SetExceptionDisplay([](const std::string& message) { ShowMessage(nullptr, "", message, mbOK, "Error"); });
  TDeviceDialogs::SetMessageBox([](const TDeviceMessage& m) {
    ShowMessage(m.LngFile, m.Key, m.Text, mbOK, m.CaptionKey.empty() ? m.Caption : m.CaptionKey, m.Param);
  });
  RegisterProgramFamilies();
  RegisterFamilyDialogs();
  QApplication::setApplicationName(QString::fromStdString(folders.ExeBase()));

  form_ = std::make_unique<TMainForm>(std::move(folders), std::move(args));

  if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0)
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
  if (signalPipe[0] >= 0) {
    struct sigaction sa {};
    sa.sa_handler = OnTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signals_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(signals_, &QSocketNotifier::activated, form_.get(), [this] {
      char c;
      [[maybe_unused]] ssize_t n = ::read(signalPipe[0], &c, 1);
      // The close query decides, as when the operator closes the window.
      CloseOutsideBoxes(form_.get());
    });
  }
}

TProgram::~TProgram() {
  // Terminating ends the process again once there is no window to close.
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  delete signals_;
  form_.reset();
  KillCommSimulations();
}

// Maximised from the first show, not after it: a window manager may not
// take the change of a window already on screen.
void TProgram::Show() { form_->showMaximized(); }
