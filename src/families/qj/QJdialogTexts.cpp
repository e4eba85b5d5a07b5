#include "families/qj/QJdialogTexts.h"

#include "families/qj/QJdevice.h"

namespace {

using Q = TQJdevice;

constexpr TDialogText SetupTexts[] = {
    {"QJSetupDlg", "Sensor Setup"},
    {"GroupConstants", "Sensor Constants"},
    {"LabelSerialNumber", "Serial Number:"},
    {"LabelDeviceType", "Device Type:"},
    {"LabelUpperLimit", "Model Upper Limit:"},
    {"LabelLowerLimit", "Model Lower Limit:"},
    {"LabelMinSpan", "Mininmal Span:"},
    {"LabelFirmwareRev", "Firmware Revision:"},
    {"PageSignal", "Signal Processing"},
    {"LabelEmissMode", "Emissivity Mode"},
    {"ComboEmissModeItem0", "Internal"},
    {"ComboEmissModeItem1", "External Input"},
    {"ComboEmissModeItem2", "Digital Selected"},
    {"LabelEmissivity", "Emissivity:"},
    {"ButtonApEmissivity", "Approximation"},
    {"LabelExtInput0", "for   0V    E=0,1"},
    {"LabelExtInput1", "for 4,5V   E=1,0"},
    {"LabelExtInput2", "for 5,0V   E=1,1"},
    {"LabelTransmissivity", "Transmissivity:"},
    {"ButtonApTransmissivity", "Approximation"},
    {"LabelAmbControl", "Ambient Control"},
    {"ComboAmbControlItem0", "Internal"},
    {"ComboAmbControlItem1", "User Input"},
    {"ComboAmbControlItem2", "Analog Input"},
    {"LabelTempAmbient", "Ambient Temperature:"},
    {"LabelAnalog0", "0V  ="},
    {"LabelAnalog5", "5V  ="},
    {"LabelPostProc", "Post Processing"},
    {"ComboPostProcItem0", "Off"},
    {"ComboPostProcItem1", "Average"},
    {"ComboPostProcItem2", "Peak Hold"},
    {"ComboPostProcItem3", "Adv. Peak Hold"},
    {"ComboPostProcItem4", "Adv. Peak Hold + Avg Time"},
    {"ComboPostProcItem5", "Valley Hold"},
    {"ComboPostProcItem6", "Adv. Valley Hold"},
    {"ComboPostProcItem7", "Adv. Valley Hold + Avg Time"},
    {"LabelHysteresis", "Hold Hysteresis:"},
    {"LabelThreshold", "Hold Threshold:"},
    {"LabelAdvTime", "Avg Time:"},
    {"LabelTriggerMode", "Trigger Mode:"},
    {"ComboTriggerModeItem0", "Trigger"},
    {"ComboTriggerModeItem1", "Hold"},
    {"SetpointOffHint", "to use setpoints, please use Output Signals - Alarm Output"},
    {"PageOutput", "Output Signals"},
    {"LabelUnit", "Temperature Unit:"},
    {"ComboUnitItem0", "\xC2\xB0" "C"},
    {"ComboUnitItem1", "\xC2\xB0" "F"},
    {"GroupTargetOutput", "Target Temp Output Channel"},
    {"ComboOutputModeItem0", "0..20 mA"},
    {"ComboOutputModeItem1", "4..20 mA"},
    {"ComboOutputModeItem2", "mV"},
    {"ComboOutputModeItem3", "Thermo Couple J"},
    {"ComboOutputModeItem4", "Thermo Couple K"},
    {"LabelUpperRange", "Upper Range Limit:"},
    {"LabelLowerRange", "Lower Range Limit:"},
    {"LabelJumperNote", "Note: Select the right jumper for output mode."},
    {"GroupSecondOutput", "Second Output Channel"},
    {"ComboAlarmModeItem0", "Off"},
    {"ComboAlarmModeItem1", "Target N.O."},
    {"ComboAlarmModeItem2", "Target N.C."},
    {"ComboAlarmModeItem3", "Head N.O."},
    {"ComboAlarmModeItem4", "Head N.C."},
    {"ComboAlarmModeItem5", "Head Amb."},
    {"LabelAlarm", "Alarm Limit:"},
    {"PageAdvanced", "Advanced Setup"},
    {"LabelPollAddr", "Polling Address:"},
    {"CheckPanelLock", "Switch Panel Lock"},
    {"GroupHead", "Head Parameter"},
    {"LabelHead1", "HeadNo.1"},
    {"LabelHead2", "HeadNo.2"},
    {"LabelHead3", "HeadNo.3"},
    {"LabelHead4", "HeadNo.4"},
    {"LabelHeadNote",
     "Note: Please use only the valid head number, wich is printed on the head cable. In case a non valid "
     "number is typed in, the sensor will conduct wrong measurements !"},
    {"GroupAdjust", "Device Adjustment"},
    {"LabelGain", "Adjust Gain:"},
    {"LabelOffset", "Adjust Offset:"},
    {"ButtonApply", "Apply"},
    {"ButtonFactoryDefault", "Factory Default"},
    {"GroupSensorData", "Sensor Data"},
    {"LabelTempTarget", "Object Temperature:"},
    {"LabelHeadTemp", "Head Temperature:"},
    {"LabelBoxTemp", "Box Temperature:"},
    {"LabelPercent", "Percent of Range:"},
    {"LabelTrigger", "Trigger Status:"},
    {"ButtonOK", "OK"},
    {"ButtonCancel", "Cancel"},
    {"ButtonHelp", "Help"},
    {"ButtonSave", "Save"},
    {"ButtonLoad", "Load"},
    {"SaveDlgTitle", "Save Device Setup"},
    {"OpenDlgTitle", "Load Device Setup"},
};

constexpr TDialogText MaintenanceTexts[] = {
    {"QJMaintenanceDlg", "Maintenance"},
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

constexpr TDialogText ApproximationTexts[] = {
    {"QJEmissTransmDlg", "Auto Emissivity Approximation"},
    {"Caption2", "Auto Transmissivity Approximation"},
    {"LabelDevice", "Device:"},
    {"LabelValue", "Emissivity:"},
    {"Transmissivity", "Transmissivity:"},
    {"LabelTemperature", "Object Temperature:"},
    {"ButtonApprox", "Approx"},
    {"ButtonOK", "OK"},
    {"ButtonCancel", "Cancel"},
    {"ButtonHelp", "Help"},
    {"read temperature table", "read temperature table"},
    {"read energy table", "read energy table"},
};

constexpr TDialogText CommonTexts[] = {
    {"active", "active"},
    {"inactive", "inactive"},
    {"AvgTime", "Average Time"},
    {"HoldTime", "Hold Time"},
    {"SecondTempOutput", "second Temp. Output:"},
    {"AlarmOutput", "Alarm Output:"},
    {"Emissivity", "Emissivity"},
    {"SetPoint", "Set Point"},
};

constexpr TDialogText MessageTexts[] = {
    {"TempInTol", "Temperature in Tolerance!"},
    {"Aborted", "Aborted"},
    {"Limits", "Limits"},
    {"MaxTryPassed", "Maximum Tries are passed!"},
    {"RefIsHeadTemp", "The object temperature must differ from the head temperature!"},
    {"InstrumentErrorCode", "The instrument reads an error code."},
};

constexpr uint8_t EmissModes[] = {Q::em_Int, Q::em_Ext, Q::em_Dig};
constexpr uint8_t AmbControls[] = {Q::ac_int, Q::ac_ext, Q::ac_AnalogInp};
constexpr uint8_t OutputModes[] = {Q::om_0to20, Q::om_4to20, Q::om_mV, Q::om_TCJ, Q::om_TCK};
constexpr uint8_t AlarmModes[] = {Q::rm_off, Q::rm_Tno, Q::rm_Tnc, Q::rm_Hno, Q::rm_Hnc, Q::rm_HdAmb};
constexpr uint8_t TriggerModes[] = {Q::tm_Trigger, Q::tm_Hold};
constexpr uint8_t Units[] = {32, 33};

}  // namespace

const TDialogTexts QJSetupDlgTexts{"QJSetupDlg", SetupTexts};
const TDialogTexts QJMaintenanceDlgTexts{"QJMaintenanceDlg", MaintenanceTexts};
const TDialogTexts QJEmissTransmDlgTexts{"QJEmissTransmDlg", ApproximationTexts};
const TDialogTexts QJCommonTexts{"Common", CommonTexts};
const TDialogTexts QJMessageTexts{"Messages", MessageTexts};

void WriteQJDialogTexts(TIniFile& lng) {
  WriteDialogTexts(lng, {&QJSetupDlgTexts, &QJCommonTexts, &QJEmissTransmDlgTexts, &QJMaintenanceDlgTexts,
                         &QJMessageTexts, &SetupFileMessageTexts});
}

TApproximationTexts QJApproximationTexts(const TIniFile* lng) {
  auto t = [lng](const char* key) { return DialogText(lng, QJMessageTexts, key); };
  return {t("TempInTol"), t("Aborted"), t("Limits"), t("MaxTryPassed"), t("InstrumentErrorCode")};
}

const std::span<const uint8_t> QJEmissModeCodes{EmissModes};
const std::span<const uint8_t> QJAmbControlCodes{AmbControls};
const std::span<const uint8_t> QJOutputModeCodes{OutputModes};
const std::span<const uint8_t> QJAlarmModeCodes{AlarmModes};
const std::span<const uint8_t> QJTriggerModeCodes{TriggerModes};
const std::span<const uint8_t> QJUnitCodes{Units};
