#include "families/wq/WQdialogTexts.h"

namespace {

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

const TDialogTexts WQMaintenanceDlgTexts{"WQMaintenanceDlg", MaintenanceTexts};
const TDialogTexts WQEmissTransmDlgTexts{"WQEmissTransmDlg", ApproximationTexts};
const TDialogTexts WQCommonTexts{"Common", CommonTexts};

void WriteWQDialogTexts(TIniFile& lng) {
  WriteDialogTexts(lng, {&WQMaintenanceDlgTexts, &WQCommonTexts, &WQEmissTransmDlgTexts});
}
