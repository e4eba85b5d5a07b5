#include "families/zq/ZQdialogTexts.h"

namespace {

constexpr TDialogText SetupTexts[] = {
    {"ZQSetupDlg", "Sensor Setup"},
    {"GroupConstants", "Sensor Constants"},
    {"LabelSerialNumber", "Serial Number:"},
    {"LabelDeviceType", "Device Type:"},
    {"LabelUpperLimit", "Model Upper Limit:"},
    {"LabelLowerLimit", "Model Lower Limit:"},
    {"LabelMinSpan", "Mininmal Span:"},
    {"LabelFirmwareRev", "Firmware Revision:"},
    {"GroupSensorData", "Sensor Data"},
    {"LabelTempTarget", "Object Temperature:"},
    {"LabelTempIntern", "Internal Temperature:"},
    {"LabelPercent", "Percent of Range:"},
    {"LabelTrigger", "Trigger Status:"},
    {"PageSignal", "Signal Processing"},
    {"LabelTransmissivity", "Transmissivity:"},
    {"ButtonApTransmissivity", "Approximation"},
    {"LabelEmissMode", "Emissivity Mode"},
    {"ComboEmissModeItem0", "Internal"},
    {"ComboEmissModeItem1", "External Input"},
    {"LabelEmissivity", "Emissivity:"},
    {"ButtonApEmissivity", "Approximation"},
    {"LabelEmissInputRange", "Analog Input Range:"},
    {"LabelExtInput0", "for   0V    E=0,1"},
    {"LabelExtInput1", "for 4,5V   E=1,0"},
    {"LabelExtInput2", "for 5,0V   E=1,15"},
    {"LabelAmbControl", "Ambient Control"},
    {"ComboAmbControlItem0", "Internal"},
    {"ComboAmbControlItem1", "User Input"},
    {"ComboAmbControlItem2", "Analog Input"},
    {"LabelTempAmbient", "Ambient Temperature:"},
    {"LabelAmbInputRange", "Analog Input Range:"},
    {"LabelAnalog0", "0V  ="},
    {"LabelAnalog5", "5V  ="},
    {"LabelPostProc", "Post Processing"},
    {"ComboPostProcItem0", "Off"},
    {"ComboPostProcItem1", "Average"},
    {"ComboPostProcItem2", "Peak Hold"},
    {"ComboPostProcItem3", "Adv. Peak Hold"},
    {"ComboPostProcItem4", "Valley Hold"},
    {"ComboPostProcItem5", "Adv. Valley Hold"},
    {"LabelHysteresis", "Hold Hysteresis:"},
    {"LabelThreshold", "Threshold:"},
    {"CheckUseTrigger", "use Trigger:"},
    {"CheckDecay", "Decay:"},
    {"CheckAdvAvg", "Adv. Hold Avg. Time:"},
    {"PageOutput", "Output Signals"},
    {"LabelUnit", "Temperature Unit:"},
    {"ComboUnitItem0", "\xC2\xB0" "C"},
    {"ComboUnitItem1", "\xC2\xB0" "F"},
    {"GroupCurrentOutput", "Current Output"},
    {"ComboOutputModeItem0", "0..20 mA"},
    {"ComboOutputModeItem1", "4..20 mA"},
    {"LabelUpperRange", "Upper Range Limit:"},
    {"LabelUpperRangeMA", "(20 mA)"},
    {"LabelLowerRange", "Lower Range Limit:"},
    {"Range0mA", "(0 mA)"},
    {"Range4mA", "(4 mA)"},
    {"GroupAlarmOutput", "Alarm Output"},
    {"ComboAlarmModeItem0", "Off"},
    {"ComboAlarmModeItem1", "Target & Intern norm. open"},
    {"ComboAlarmModeItem2", "Target & intern norm. closed"},
    {"ComboAlarmModeItem3", "Tint norm. open"},
    {"ComboAlarmModeItem4", "Tint norm. closed"},
    {"ComboAlarmModeItem5", "Target norm. open"},
    {"ComboAlarmModeItem6", "Target norm. closed"},
    {"ComboSetpointsItem0", "1 Setpoint"},
    {"ComboSetpointsItem1", "2 Setpoints"},
    {"LabelUpperAlarm", "Upper Alarm Limit:"},
    {"LabelDeadBand", "DeadBand:"},
    {"LabelLowerAlarm", "Lower Alarm Limit:"},
    {"LabelTintAlarm", "Tint Upper Alarm Limit:"},
    {"PageFocus", "Focus Control"},
    {"PageAdvanced", "Advanced Setup"},
    {"LabelLaser", "Laser:"},
    {"ComboLaserItem0", "Off"},
    {"ComboLaserItem1", "On"},
    {"ComboLaserItem2", "over trigger"},
    {"CheckPanelLock", "Switch Panel Lock:"},
    {"CheckVideo", "Video:"},
    {"ButtonFactoryDefault", "Factory Default"},
    {"GroupTempRange", "Temperature Range"},
    {"ComboTempRangeItem0", "standard"},
    {"ComboTempRangeItem1", "extended"},
    {"GroupInterface", "Communication Interface"},
    {"LabelPollAddr", "Polling Address:"},
    {"LabelBaudRate", "Baud Rate:"},
    {"ComboBaudRateItem0", "  9600"},
    {"ComboBaudRateItem1", "19200"},
    {"ComboBaudRateItem2", "38400"},
    {"ComboBaudRateItem3", "57600"},
    {"ComboBaudRateItem4", "115200"},
    {"LabelRS485", "RS485 Mode:"},
    {"ComboRS485Item0", "2 wire"},
    {"ComboRS485Item1", "4 wire"},
    {"ButtonOK", "OK"},
    {"ButtonCancel", "Cancel"},
    {"ButtonHelp", "Help"},
    {"ButtonSave", "Save"},
    {"ButtonLoad", "Load"},
    {"SaveDlgTitle", "Save Device Setup"},
    {"OpenDlgTitle", "Load Device Setup"},
};

constexpr TDialogText MessageTexts[] = {
    {"PostProcessTriggerNotAvailable",
     "Trigger is not available. The Trigger input is currently used as external emissivity input\\nor "
     "external ambient control input."},
    {"ExtEmissModeNotAvailable",
     "External emissivity mode is not available.\\nThe Trigger input is currently used as external ambient "
     "control input or as trigger for the hold functions."},
    {"ExtAmbientCtrlNotAvailable",
     "External ambient control is not available.\\nThe Trigger input is currently used as external "
     "emissivity input or as trigger for the hold functions."},
};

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

const TDialogTexts ZQSetupDlgTexts{"ZQSetupDlg", SetupTexts};
const TDialogTexts ZQMessageTexts{"Messages", MessageTexts};
const TDialogTexts ZQMaintenanceDlgTexts{"ZQMaintenanceDlg", MaintenanceTexts};
const TDialogTexts ZQCommonTexts{"Common", CommonTexts};
const TDialogTexts ZQEmissTransmDlgTexts{"EmissTransmDlg", ApproximationTexts};

void WriteZQDialogTexts(TIniFile& lng) {
  WriteDialogTexts(lng, {&ZQSetupDlgTexts, &ZQCommonTexts, &ZQEmissTransmDlgTexts, &ZQMaintenanceDlgTexts,
                         &ZQMessageTexts, &SetupFileMessageTexts});
}
