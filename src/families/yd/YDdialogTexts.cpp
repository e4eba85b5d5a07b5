#include "families/yd/YDdialogTexts.h"

namespace {

// The dialog base names its groups and choices; YD has the output alone.
constexpr TDialogText MaintenanceTexts[] = {
    {"YDMaintenanceDlg", "Maintenance"},
    {"GroupCurrent", "Output Voltage"},
    {"RadioCurrentUnit", "controled by unit"},
    {"RadioCustom", "custom voltage"},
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
    {"YDEmissTransmDlg", "Auto Emissivity Approximation"},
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

const TDialogTexts YDMaintenanceDlgTexts{"YDMaintenanceDlg", MaintenanceTexts};
const TDialogTexts YDEmissTransmDlgTexts{"YDEmissTransmDlg", ApproximationTexts};
const TDialogTexts YDCommonTexts{"Common", CommonTexts};

void WriteYDDialogTexts(TIniFile& lng) {
  WriteDialogTexts(lng, {&YDMaintenanceDlgTexts, &YDCommonTexts, &YDEmissTransmDlgTexts});
}
