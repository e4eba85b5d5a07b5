#pragma once
// The start-up wizard without its widgets: which page follows which, the
// addresses of a simulated loop, the baud-rate choice, the scan list and the
// choices kept in the settings file for the next run.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TIniFile;
class TNexCustomDevice;

// Pages of the wizard, in the order of its notebook.
enum TWizardPage { wpStart = 0, wpChoice = 1, wpScanList = 2, wpFound = 3, wpNotFound = 4, wpFinish = 5 };

// The radio button chosen on the choice page: two for one sensor, three for
// several.
enum class TWizardChoice { ScanFirst, SingleSim, ScanAll, ScanList, SimLoop };

// What "Continue" does on a page: show another page, start a scan (whose
// end shows page 3 or 4), or build the views and close.
enum class TWizardAction { ShowPage, FindFirst, FindAll, DefinedScan, Finish };
struct TWizardStep {
  TWizardAction Action = TWizardAction::ShowPage;
  int Page = wpStart;  // for ShowPage
  bool Simulated = false;  // scans: on the simulated line, else the real port
};

TWizardStep WizardContinue(int page, TWizardChoice choice);
int WizardBack(int page, TWizardChoice choice);
inline bool WizardBackEnabled(int page) { return page != wpStart; }
// The forward button reads "Finish" (key "btnFinish") on the last page.
inline bool WizardShowsFinish(int page) { return page == wpFinish; }

// Devices of a simulated loop of n: one device answers at 0, a loop at 1..n.
std::vector<int> SimulatedLoopAddresses(int n);
// Largest loop the protocol's simulation offers.
int MaxSimulatedDevices(bool hart);

// The ASCII baud-rate choice; the item number is the settings' "BaudRateIdx".
struct TWizardBaud {
  const char* Text;
  int Rate;
  bool Fixed;
};
inline constexpr std::array<TWizardBaud, 6> WizardBauds = {{
    {"Scan all Baud Rates", 57600, false},
    {"Scan   9600 Baud only", 9600, true},
    {"Scan 19200 Baud only", 19200, true},
    {"Scan 38400 Baud only", 38400, true},
    {"Scan 57600 Baud only", 57600, true},
    {"Scan 115200 Baud only", 115200, true},
}};
inline constexpr int WizardBaudCount = static_cast<int>(WizardBauds.size());

// ---- scan list
inline constexpr int ScanListRows = 32;
inline constexpr int ScanTagLength = 8;
// What a cell keeps of typed text: up to 8 characters in upper case for
// tags, up to two digits (blanks allowed around them) for numbers.
std::string ScanListCellText(const std::string& typed, bool tagMode);
// Highest numeric address: the line's MaxScanIdx for HART, 99 for ASCII.
int ScanListMaxAddress(bool hart, int maxScanIdx);
// The "AddrRangeErr" text when a numeric entry is not a whole number from 0
// to maxAddress; an empty cell is no entry and passes.
std::optional<std::string> ScanAddressError(const std::string& entry, int maxAddress);
// The rows closed up: entries in their order (numbers trimmed), then empty
// rows; the count of entries is the number of devices.
std::vector<std::string> CompactScanList(const std::vector<std::string>& rows, bool tagMode);
int ScanListEntryCount(const std::vector<std::string>& rows);

// ---- families
// Codes of the enabled families of a protocol, in the order they were
// registered (the pictures of the first page).
std::vector<std::string> WizardFamilies(const std::string& protocol);
// The family a simulated loop answers as. Unidentified simulated
// instruments answer as each family in turn, each at its own rate; a scan
// kept to one rate would hear only those of that rate, so it simulates the
// first family of that rate alone. Empty: every family in turn.
std::string WizardSimulatedFamily(const std::string& protocol, int rate, bool fixed);
// Devices found per family (in the order of `families`, those without a
// device left out; a device of no family listed is not counted).
std::vector<std::pair<std::string, int>> FoundPerFamily(const std::vector<std::string>& families,
                                                        const std::vector<std::string>& deviceFamilies);

// ---- found devices
// One tree line: number from 1, serial text and type text ("%2d  %8s  %s").
std::string FoundDeviceLine(int number, const std::string& serial, const std::string& typeText);
std::string FoundHeadLine(int head, bool lost);
// A family whose instruments carry several measuring heads (ZKV) registers
// how to read them: per head, whether it answers. The found-devices tree
// shows a line per head under such a device.
using THeadsReader = std::function<std::vector<bool>(const TNexCustomDevice&)>;
void RegisterDeviceHeads(const std::string& family, THeadsReader reader);
// The head lines of a device ("Head 1", "Head 2 - lost"); none for a
// family without heads.
std::vector<std::string> FoundHeadLines(const TNexCustomDevice& device);

// ---- section "Wizard" of the settings file
struct TWizardSettings {
  TWizardChoice Single = TWizardChoice::ScanFirst;  // ScanFirst or SingleSim
  TWizardChoice Multi = TWizardChoice::ScanAll;     // ScanAll, ScanList or SimLoop
  bool TagAddrMode = false;
  int DeviceCount = 3;
  std::array<std::string, ScanListRows> ScanListTag, ScanListAddr;

  TWizardChoice Choice(bool multiSensor) const { return multiSensor ? Multi : Single; }
  void SetChoice(TWizardChoice choice);
  std::array<std::string, ScanListRows>& ScanList(bool tagMode) { return tagMode ? ScanListTag : ScanListAddr; }

  void Load(const TIniFile& ini);
  // The five radio buttons, "TagAddrMode", "DeviceCount" and the scan list.
  void Save(TIniFile& ini) const;
};
