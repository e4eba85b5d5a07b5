#include "app/MainCommands.h"

#include "app/AccessLock.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

constexpr std::array<TMainCommand, 33> Commands{{
    {"acOpenCfg", "Load Config", "Load Configuration", arConfigFiles},
    {"acSaveCfg", "Save Config as ...", "Save Configuration as", arConfigFiles},
    {"acClearCfg", "Create New Config", "", arConfigFiles},
    {"acDeleteCfgFiles", "Delete Config Files ...", "", arConfigFiles},
    {"acLoadRecordedTracks", "Load Recorded Tracks ...", "Load Recorded Tracks", arViews},
    {"acSaveTracksContents", "Save Tracks Contents ...", "Save Tracks Contents", arViews},
    {"acPrinterSetup", "Setup Printer ...", "", arAdministrator},
    {"acExit", "Exit", "", 0},
    {"mSensorSetup", "Sensor Setup", "", arSensorSetup},
    {"mViewSetup", "View Setup", "", arViews},
    {"acSystemSetup", "System Setup ...", "", arSystemSetup},
    {"acPollData", "Poll Data", "Start/Stop Poll Data", arPollData},
    {"acDigital", "Digital", "Show a new Digital View", arViews},
    {"acBarGraph", "BarGraph", "Show a new Bargraph", arViews},
    {"acGraph", "Graph", "Show a new Graph", arViews},
    {"acListView", "Record List", "Show a new Record List", arViews},
    {"acVindrelList", "Vindrel List", "Show a new Vindrel List", arViews},
    {"acInstrumentView", "Instrument View", "Show a new Instrument View", arViews},
    {"acSetValueView", "SetValue View", "Show a new SetValue View", arViews},
    {"acTemperatureProfileView", "Thermo Profile", "Show a new Thermo Profile", arViews},
    {"acVideoView", "Video View", "Show a new Video View", arViews},
    {"acFixViews", "Fix Views", "", arViews},
    {"acShowToolbar", "Show Toolbar", "", arViews},
    {"acErrorHistory", "Show Error History", "", 0},
    {"acShowAlarmHistory", "Show Alarm History", "", 0},
    {"acShowDeviceStatusHistory", "Show Device Status History", "", 0},
    {"mSetOutputCurrent", "Maintenance...", "", arSensorSetup},
    {"acTile", "Tile", "", arViews},
    {"acCascade", "Cascade", "", arViews},
    {"acArrangeIcons", "Arrange Icons", "", arViews},
    {"acContents", "Contents", "", 0},
    {"acAbout", "About", "", 0},
    {"mDiagnostic", "Diagnostic", "", 0},
}};

}  // namespace

std::span<const TMainCommand> MainCommands() { return Commands; }

const TMainCommand* FindMainCommand(std::string_view name) {
  for (const TMainCommand& c : Commands)
    if (name == c.Name) return &c;
  return nullptr;
}

std::string ViewListEntry(const std::string& descriptor, const std::string& componentName,
                          const std::string& caption) {
  int ordinal = 1;
  const size_t us = componentName.rfind('_');
  if (us != std::string::npos) {
    const std::string digits = componentName.substr(us + 1);
    const bool number = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](unsigned char c) {
      return std::isdigit(c);
    });
    // A name whose suffix is no number counts as the first of its kind.
    ordinal = number && digits.size() < 9 ? std::stoi(digits) + 1 : 1;
  }
  std::string n = std::to_string(ordinal);
  std::string entry = descriptor + std::string(n.size() < 3 ? 3 - n.size() : 0, ' ') + n;
  if (caption != descriptor) entry += " : " + caption;
  return entry;
}

std::string ScanProgressAddressText(const std::string& scanPrefix, const std::string& address,
                                    const std::string& protocol, uint32_t bitsPerSecond) {
  std::string text = scanPrefix + " " + address;
  if (protocol == "ASCII") text += "   Baudrate:" + std::to_string(bitsPerSecond);
  return text;
}

std::string ScanProgressStatusText(const std::string& deviceDisplayName, const std::string& status) {
  return deviceDisplayName + ":    " + status;
}

std::string PollingStatusText(int instruments, const std::string& lineCaption) {
  return "Polling " + std::to_string(instruments) + (instruments == 1 ? " instrument" : " instruments") + " on " +
         lineCaption;
}
