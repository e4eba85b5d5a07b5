#include "families/yd/YDdialogTexts.h"

#include "families/yd/YDdevice.h"

namespace {

constexpr TDialogText SetupTexts[] = {
    {"YDSetupDlg", "Sensor Setup"},
    {"GroupConstants", "Sensor Constants"},
    {"LabelSerialNumber", "Serial Number:"},
    {"LabelDeviceType", "Device Type:"},
    {"LabelUpperLimit", "Model Upper Limit:"},
    {"LabelLowerLimit", "Model Lower Limit:"},
    {"LabelMinSpan", "Mininmal Span:"},
    {"LabelFirmwareRev", "Firmware Revision:"},
    {"GroupSensorData", "Sensor Data"},
    {"LabelTempTarget", "Object Temperature:"},
    {"LabelHeadTemp", "Head Temperature:"},
    {"LabelPercent", "Percent of Range:"},
    {"PageSignal", "Signal Processing"},
    {"LabelEmissivity", "Emissivity:"},
    {"ButtonApEmissivity", "Approximation"},
    {"LabelTransmissivity", "Transmissivity:"},
    {"ButtonApTransmissivity", "Approximation"},
    {"LabelPostProc", "Post Processing"},
    {"ComboPostProcItem0", "without"},
    {"ComboPostProcItem1", "Average"},
    {"ComboPostProcItem2", "Peak Hold"},
    {"ComboPostProcItem3", "Valley Hold"},
    {"PageOutput", "Output Signals"},
    {"LabelUnit", "Temperature Unit:"},
    {"ComboUnitItem0", "\xC2\xB0" "C"},
    {"ComboUnitItem1", "\xC2\xB0" "F"},
    {"GroupTargetOutput", "Target Temp Output Channel"},
    {"LabelUpperRange", "Upper Range Limit:"},
    {"LabelLowerRange", "Lower Range Limit:"},
    {"GroupSecondOutput", "Second Output Channel"},
    {"ComboAlarmModeItem0", "Off"},
    {"ComboAlarmModeItem1", "Target N.O."},
    {"ComboAlarmModeItem2", "Target N.C."},
    {"ComboAlarmModeItem3", "Head N.O."},
    {"ComboAlarmModeItem4", "Head N.C."},
    {"LabelAlarm", "Alarm Limit:"},
    {"LabelDeadBand", "DeadBand:"},
    {"PageAdvanced", "Advanced Setup"},
    {"GroupAdjust", "Device Adjustment"},
    {"LabelGain", "Adjust Gain:"},
    {"LabelOffset", "Adjust Offset:"},
    {"ButtonApply", "Apply"},
    {"ButtonFactoryDefault", "Factory Default"},
    {"ButtonOK", "OK"},
    {"ButtonCancel", "Cancel"},
    {"ButtonHelp", "Help"},
    {"ButtonSave", "Save"},
    {"ButtonLoad", "Load"},
    {"SaveDlgTitle", "Save Device Setup"},
    {"OpenDlgTitle", "Load Device Setup"},
};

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

const TDialogTexts YDSetupDlgTexts{"YDSetupDlg", SetupTexts};
const TDialogTexts YDMaintenanceDlgTexts{"YDMaintenanceDlg", MaintenanceTexts};
const TDialogTexts YDEmissTransmDlgTexts{"YDEmissTransmDlg", ApproximationTexts};
const TDialogTexts YDCommonTexts{"Common", CommonTexts};

void WriteYDDialogTexts(TIniFile& lng) {
  WriteDialogTexts(lng, {&YDSetupDlgTexts, &YDMaintenanceDlgTexts, &YDCommonTexts, &YDEmissTransmDlgTexts});
}
