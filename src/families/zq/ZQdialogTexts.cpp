#include "families/zq/ZQdialogTexts.h"

namespace {

constexpr TDialogText MaintenanceTexts[] = {
    {"ZQMaintenanceDlg", "Maintenance"},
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
    {"EmissTransmDlg", "Auto Emissivity Approximation"},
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

const TDialogTexts ZQMaintenanceDlgTexts{"ZQMaintenanceDlg", MaintenanceTexts};
const TDialogTexts ZQCommonTexts{"Common", CommonTexts};
const TDialogTexts ZQEmissTransmDlgTexts{"EmissTransmDlg", ApproximationTexts};

void WriteZQDialogTexts(TIniFile& lng) { WriteDialogTexts(lng, {&ZQMaintenanceDlgTexts, &ZQCommonTexts, &ZQEmissTransmDlgTexts}); }
