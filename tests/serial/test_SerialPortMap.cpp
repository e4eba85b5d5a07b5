// Port numbers and device paths, on a device tree built in a temporary
// folder.

#include "serial/SerialPortMap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// /dev and /sys/class/tty as the kernel shows them, in miniature.
class DeviceTree : public ::testing::Test {
protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("vindrel-devices-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(dev() + "/serial/by-id");
    for (const char* node : {"ttyS0", "ttyS1", "ttyS2", "ttyS10", "ttyUSB0", "tty0"}) std::ofstream(dev() + "/" + node);
    fs::create_directory_symlink("../../ttyUSB0", dev() + "/serial/by-id/usb-Maker_Adapter_A1-if00-port0");
    sysPort("ttyS0", "4");
    sysPort("ttyS1", "0");  // registered without a UART
    sysPort("ttyS2", "4");
    sysPort("ttyS10", "4");
    sysPort("ttyUSB0", nullptr);
    fs::create_directories(sys() + "/tty0");  // a console: no device behind it
    TSerialPortMap::Clear();
  }
  void TearDown() override { fs::remove_all(root); }

  void sysPort(const char* name, const char* type) {
    fs::create_directories(sys() + "/" + name + "/device");
    if (type) std::ofstream(sys() + "/" + name + "/type") << type << "\n";
  }
  std::string dev() const { return (root / "dev").string(); }
  std::string sys() const { return (root / "sys").string(); }
  std::string byId() const { return dev() + "/serial/by-id/usb-Maker_Adapter_A1-if00-port0"; }

  fs::path root;
};

}  // namespace

TEST(TSerialPortMap, LoadSaveAndBadEntries) {
  const auto problems = TSerialPortMap::Load({
      {1, "/dev/ttyS0"},
      {0, "/dev/ttyS1"},
      {256, "/dev/ttyS2"},
      {4, "ttyUSB0"},
      {5, ""},
      {6, "/dev/ttyS0"},
      {7, "/dev/ttyACM0"},
  });
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "[SerialPorts] 0=/dev/ttyS1: port numbers are 1 to 255",
                          "[SerialPorts] 4=ttyUSB0: a device path must start with /",
                          "[SerialPorts] 5=: a device path must start with /",
                          "[SerialPorts] 6=/dev/ttyS0: the device already has number 1",
                          "[SerialPorts] 256=/dev/ttyS2: port numbers are 1 to 255",
                      }));
  EXPECT_EQ(TSerialPortMap::Save(), (std::map<int, std::string>{{1, "/dev/ttyS0"}, {7, "/dev/ttyACM0"}}));
  EXPECT_EQ(TSerialPortMap::DevicePath(7), "/dev/ttyACM0");
  EXPECT_EQ(TSerialPortMap::DevicePath(2), "");

  // A typed path gets the lowest free number, once.
  EXPECT_EQ(TSerialPortMap::NextFreeNumber(), 2);
  EXPECT_EQ(TSerialPortMap::Add("/dev/ttyUSB3"), 2);
  EXPECT_EQ(TSerialPortMap::Add("ttyUSB3"), 2);
  // Moving a path to another number leaves no second entry.
  TSerialPortMap::Assign(40, "/dev/ttyUSB3");
  EXPECT_EQ(TSerialPortMap::NumberOf("/dev/ttyUSB3"), 40);
  EXPECT_EQ(TSerialPortMap::DevicePath(2), "");
  EXPECT_THROW(TSerialPortMap::Assign(0, "/dev/x"), std::invalid_argument);
  EXPECT_THROW(TSerialPortMap::Assign(256, "/dev/x"), std::invalid_argument);

  std::map<int, std::string> full;
  for (int n = 1; n <= 255; ++n) full[n] = "/dev/port" + std::to_string(n);
  EXPECT_TRUE(TSerialPortMap::Load(full).empty());
  EXPECT_EQ(TSerialPortMap::Add("/dev/one-too-many"), 0);
}

TEST_F(DeviceTree, FoundDevicesGetNumbersAndShowBothNames) {
  const auto devices = TSerialPortMap::FindDevices(dev(), sys());
  ASSERT_EQ(devices.size(), 4u);
  EXPECT_EQ(devices[0].KernelNode, dev() + "/ttyS0");
  EXPECT_EQ(devices[1].KernelNode, dev() + "/ttyS2");
  EXPECT_EQ(devices[2].KernelNode, dev() + "/ttyS10");
  EXPECT_EQ(devices[3].KernelNode, dev() + "/ttyUSB0");
  EXPECT_EQ(devices[0].ById, "");
  EXPECT_EQ(devices[3].ById, byId());
  EXPECT_EQ(devices[3].Path(), byId());

  // ttyS0 is known already; the others get the next free numbers, the
  // adapter by its by-id name.
  TSerialPortMap::Assign(1, dev() + "/ttyS0");
  TSerialPortMap::Assign(3, "/dev/gone");
  EXPECT_EQ(TSerialPortMap::AddFoundDevices(devices), (std::vector<int>{2, 4, 5}));
  EXPECT_EQ(TSerialPortMap::DevicePath(5), byId());
  EXPECT_TRUE(TSerialPortMap::AddFoundDevices(devices).empty()) << "a second start adds nothing";
  // The kernel node leads to the same device as its by-id link.
  EXPECT_EQ(TSerialPortMap::NumberOf(dev() + "/ttyUSB0"), 5);

  const auto list = TSerialPortMap::PortList(devices);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].Text(), "COM1  " + dev() + "/ttyS0");
  EXPECT_EQ(list[2].Text(), "COM3  /dev/gone  (not present)");
  EXPECT_EQ(list[4].Text(), "COM5  " + byId() + "  (" + dev() + "/ttyUSB0)");

  // A number kept for the kernel node still shows the adapter's name.
  TSerialPortMap::Clear();
  TSerialPortMap::Assign(8, dev() + "/ttyUSB0");
  EXPECT_TRUE(TSerialPortMap::AddFoundDevices({devices[3]}).empty());
  EXPECT_EQ(TSerialPortMap::PortList(devices)[0].Text(), "COM8  " + dev() + "/ttyUSB0  " + byId());
}
