#include "families/wq/WQdialogTexts.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "families/qj/QJdialogTexts.h"
#include "families/wq/WQdevice.h"

namespace {

using W = TWQDevice;

// The setup dialog is QJ's with these texts instead, without the head
// parameters and with the laser row.
constexpr TDialogText SetupChanges[] = {
    {"WQSetupDlg", "Sensor Setup"},
    {"ComboPostProcItem0", "without"},
    {"ComboTriggerModeItem2", "Laser"},
    {"LabelJumperNote", "Note: Check the right position of the switches."},
    {"LabelLaser", "Laser:"},
    {"ComboLaserItem0", "Off"},
    {"ComboLaserItem1", "On"},
    {"LabelOverheat", "overheat"},
};
constexpr std::string_view SetupLeftOut[] = {"QJSetupDlg",  "ComboAlarmModeItem5", "GroupHead",  "LabelHead1",
                                             "LabelHead2", "LabelHead3",          "LabelHead4", "LabelHeadNote"};

std::vector<TDialogText> setupTexts() {
  std::vector<TDialogText> texts;
  for (const TDialogText& t : QJSetupDlgTexts.Texts) {
    if (std::find(std::begin(SetupLeftOut), std::end(SetupLeftOut), t.Key) != std::end(SetupLeftOut)) continue;
    const auto changed = std::find_if(std::begin(SetupChanges), std::end(SetupChanges),
                                      [&](const TDialogText& c) { return std::string_view(c.Key) == t.Key; });
    texts.push_back(changed != std::end(SetupChanges) ? *changed : t);
  }
  for (const TDialogText& c : SetupChanges)
    if (std::none_of(texts.begin(), texts.end(), [&](const TDialogText& t) { return std::string_view(t.Key) == c.Key; }))
      texts.push_back(c);
  return texts;
}

constexpr uint8_t AlarmModes[] = {W::rm_off, W::rm_Tno, W::rm_Tnc, W::rm_Hno, W::rm_Hnc};
constexpr uint8_t TriggerModes[] = {W::tm_Trigger, W::tm_Hold, W::tm_Laser};

constexpr TDialogText MaintenanceTexts[] = {
    {"WQMaintenanceDlg", "Maintenance"},
    {"GroupCurrent", "Output Current"},
    {"RadioCurrentUnit", "controled by unit"},
    {"RadioUnderRange", "under range"},
    {"RadioOverRange", "over range"},
    {"RadioCustom", "custom current"},
    {"GroupRelay", "Relay Control"},
    {"RadioRelayOn", "Relay On"},
    {"RadioRelayOff", "Relay Off"},
    {"RadioRelayUnit", "controled by unit"},
    {"GroupTrigger", "Trigger Status"},
    {"ButtonClose", "Close"},
    {"ButtonHelp", "Help"},
};

constexpr TDialogText CommonTexts[] = {
    {"active", "active"},
    {"inactive", "inactive"},
    {"AvgTime", "Average Time"},
    {"HoldTime", "Hold Time"},
    {"AlarmOutput", "Alarm Output:"},
    {"Emissivity", "Emissivity"},
    {"SetPoint", "Set Point"},
};

constexpr TDialogText ApproximationTexts[] = {
    {"WQEmissTransmDlg", "Auto Emissivity Approximation"},
    {"Caption2", "Auto Transmissivity Approximation"},
    {"LabelDevice", "Device:"},
    {"LabelValue", "Emissivity:"},
    {"Transmissivity", "Transmissivity:"},
    {"LabelTemperature", "Object Temperature:"},
    {"ButtonApprox", "Run"},
    {"ButtonOK", "OK"},
    {"ButtonCancel", "Cancel"},
    {"ButtonHelp", "Help"},
};

}  // namespace

const TDialogTexts& WQSetupDlgTexts() {
  static const std::vector<TDialogText> texts = setupTexts();
  static const TDialogTexts table{"WQSetupDlg", texts};
  return table;
}

const TDialogTexts WQMaintenanceDlgTexts{"WQMaintenanceDlg", MaintenanceTexts};
const TDialogTexts WQEmissTransmDlgTexts{"WQEmissTransmDlg", ApproximationTexts};
const TDialogTexts WQCommonTexts{"Common", CommonTexts};

void WriteWQDialogTexts(TIniFile& lng) {
  WriteDialogTexts(lng, {&WQSetupDlgTexts(), &WQMaintenanceDlgTexts, &WQCommonTexts, &WQEmissTransmDlgTexts});
}

const std::span<const uint8_t> WQAlarmModeCodes{AlarmModes};
const std::span<const uint8_t> WQTriggerModeCodes{TriggerModes};
