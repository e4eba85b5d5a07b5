// The window keeps painting while the UI thread waits for a transfer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>

#include "app/gui/QtUiDispatcher.h"
#include "bus/NexComSocket.h"
#include "serial/NexCommSimulation.h"
#include "support/TestDevice.h"
#include "support/TestLine.h"

namespace {

class TPaintCounter : public QWidget {
public:
  int Paints = 0;

protected:
  void paintEvent(QPaintEvent*) override { ++Paints; }
};

}  // namespace

TEST(UiWait, ViewsRepaintWhileTheUiThreadWaitsForATransfer) {
  int argc = 1;
  char name[] = "gui_test_UiWait";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  installQtUiDispatcher();

  TTestDevice::Register();
  if (CommSimulationSelected()) SelectCommSimulation(false);
  TPtyInstrument instrument;
  constexpr int Port = 43;
  instrument.AssignPort(Port);
  instrument.SetAnswerDelayMs(500);
  instrument.SetScript([](const std::string& request) { return request == "?V" ? "!V123;20.5\r\n" : ""; });
  TNexComSocket socket;
  socket.SetComNumber(Port);
  socket.SetBaudRate(br9600);
  socket.BaudRateFixed = true;
  socket.SetProtocolName("TestProtocol");
  socket.SetDeviceCount(1);
  auto& device = *static_cast<TTestDevice*>(socket.Devices(0));
  device.AnswerTimeOut = 3000;
  socket.SetOpen(true);

  TPaintCounter view;
  view.resize(120, 40);
  view.show();
  QTimer refresh;
  QObject::connect(&refresh, &QTimer::timeout, &view, [&view] { view.update(); });
  refresh.start(20);
  QElapsedTimer shown;
  shown.start();
  while (view.Paints == 0 && shown.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_GT(view.Paints, 0);

  const int before = view.Paints;
  const auto start = std::chrono::steady_clock::now();
  device.Query("V");  // on the UI thread, ~500 ms
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(450));
  EXPECT_EQ(device.ProcessedCount, 1);
  // A refresh every 20 ms gives about 25 paints; a loaded machine fewer.
  EXPECT_GE(view.Paints - before, 5) << "the window froze while the UI thread waited";
  socket.SetOpen(false);
}
