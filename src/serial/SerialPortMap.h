#pragma once
// Port numbers and device paths.
//
// Configuration files keep ports by number (1..255). The settings section
// [SerialPorts] maps each number to a device path ("3=/dev/serial/by-id/usb-
// ..."); the map is process-wide. A /dev/serial/by-id link names the adapter
// itself, so a number stays with its adapter whichever ttyUSB node it gets.

#include <map>
#include <string>
#include <vector>

// A serial device present on the system.
struct TSerialDevice {
  std::string KernelNode;  // /dev/ttyUSB0
  std::string ById;        // /dev/serial/by-id/usb-...; empty for on-board ports
  // The path a new number is given: the by-id link when there is one.
  const std::string& Path() const { return ById.empty() ? KernelNode : ById; }
};

// One line of the port list the operator chooses from.
struct TSerialPortEntry {
  int Number = 0;
  std::string Path;        // as mapped
  std::string ById;        // the by-id link of the device, when known
  std::string KernelNode;  // the node the path leads to, when present
  bool Present = false;    // the device exists now
  // "COM3  /dev/serial/by-id/usb-X  (/dev/ttyUSB0)", "COM1  /dev/ttyS0".
  std::string Text() const;
};

class TSerialPortMap {
public:
  static constexpr int MaxPortNumber = 255;

  // The device path of a port number; empty when it has none.
  static std::string DevicePath(int number);
  // The number whose path is `path` or leads to the same device; 0 if none.
  static int NumberOf(const std::string& path);
  // Maps number to path, replacing what the number had. A path already
  // mapped to another number moves to this one. Throws std::invalid_argument
  // for a number outside 1..255 or an empty path.
  static void Assign(int number, const std::string& path);
  static void Remove(int number);
  static void Clear();
  // The lowest number without a path; 0 when all are taken.
  static int NextFreeNumber();
  // The number of a path (a typed one, or one found at start), giving it the
  // next free number when it has none. A name without a folder is taken in
  // /dev. 0 when no number is free.
  static int Add(const std::string& path);

  // Replaces the map by the settings section (number -> path). Entries that
  // cannot be used are skipped; each one is described in the result.
  static std::vector<std::string> Load(const std::map<int, std::string>& section);
  static std::map<int, std::string> Save();

  // The serial devices present, by kernel node, with their by-id links.
  // Ports the kernel lists without hardware behind them are left out.
  static std::vector<TSerialDevice> FindDevices(const std::string& devDir = "/dev",
                                                const std::string& sysTtyDir = "/sys/class/tty");
  // Gives every device found that has no number yet the next free one.
  // Returns the numbers given.
  static std::vector<int> AddFoundDevices(const std::vector<TSerialDevice>& devices);
  // Every mapped number, ascending, with what is known of its device.
  static std::vector<TSerialPortEntry> PortList(const std::vector<TSerialDevice>& devices);
};
