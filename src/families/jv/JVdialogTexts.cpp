#include "families/jv/JVdialogTexts.h"

namespace {

constexpr TDialogText SetupTexts[] = {
    {"JVSetupDlg", "Sensor Setup"},
    {"GroupConstants", "Sensor Constants"},
    {"LabelDeviceID", "Device ID:"},
    {"LabelDeviceType", "Device Type:"},
    {"LabelUnitDate", "Unit Date:"},
    {"LabelUpperLimit", "Model Upper Limit:"},
    {"LabelLowerLimit", "Model Lower Limit:"},
    {"LabelMinSpan", "Minimal Span:"},
    {"LabelFirmwareRev", "Firmware Revision:"},
    {"LabelUniversalRev", "Universal Command Rev.:"},
    {"LabelSpecificRev", "Specific Command Rev.:"},
    {"GroupIdentification", "Identification"},
    {"LabelPollAddr", "Polling Address:"},
    {"LabelTag", "Tag:"},
    {"LabelDescriptor", "Descriptor:"},
    {"LabelDate", "Date:"},
    {"LabelMessage", "Message:"},
    {"GroupSignal", "Signal Processing"},
    {"LabelEmissivity", "Emissivity:"},
    {"LabelTransmissivity", "Transmissivity:"},
    {"ButtonApEmissivity", "Ap"},
    {"ButtonApTransmissivity", "Ap"},
    {"LabelAverageTime", "Average Time:"},
    {"LabelFailSafeMode", "Fail Safe Mode:"},
    {"ComboFailSafeModeItem0", "Standard"},
    {"ComboFailSafeModeItem1", "Min.Current"},
    {"ComboFailSafeModeItem2", "Max.Current"},
    {"GroupAmbient", "Ambient Compensation"},
    {"LabelAmbientControl", "Ambient Control:"},
    {"ComboAmbientControlItem0", "Internal"},
    {"ComboAmbientControlItem1", "External"},
    {"LabelAmbientValue", "Ambient Temperature:"},
    {"GroupHold", "Hold Functions"},
    {"LabelHoldMode", "Hold Mode:"},
    {"ComboHoldModeItem0", "Off"},
    {"ComboHoldModeItem1", "Valley Hold"},
    {"ComboHoldModeItem2", "Peak Hold"},
    {"ComboHoldModeItem3", "Advanced Valley"},
    {"ComboHoldModeItem4", "Advanced Peak"},
    {"ComboHoldModeItem5", "Adv.Valley+Time"},
    {"ComboHoldModeItem6", "Adv.Peak+Time"},
    {"LabelHoldTime", "Hold Time:"},
    {"LabelHoldTrigger", "Hold Trigger:"},
    {"LabelHoldHysteresis", "Hold Hysteresis:"},
    {"GroupOutput", "Output"},
    {"LabelUnit", "Temperature Unit:"},
    {"ComboUnitItem0", "\xC2\xB0" "C"},
    {"ComboUnitItem1", "\xC2\xB0" "F"},
    {"LabelUpperRange", "Upper Range Limit:"},
    {"LabelLowerRange", "Lower Range Limit:"},
    {"GroupAlarm", "Alarm"},
    {"LabelAlarmMode", "Alarm Mode:"},
    {"ComboAlarmModeItem0", "Off"},
    {"ComboAlarmModeItem1", "N.O."},
    {"ComboAlarmModeItem2", "N.C."},
    {"ComboAlarmModeItem3", "Int N.O."},
    {"ComboAlarmModeItem4", "Int N.C."},
    {"LabelAlarmUpper", "Upper Alarm Limit:"},
    {"LabelAlarmLower", "Lower Alarm Limit:"},
    {"GroupSensorData", "Sensor Data"},
    {"LabelTempTarget", "Object Temperature:"},
    {"LabelTempIntern", "Internal Temperature:"},
    {"LabelCurrent", "Output Current:"},
    {"LabelPercent", "Percent of Range:"},
    {"LabelAlarmStatus", "Alarm Status:"},
    {"LabelHoldStatus", "Hold Status:"},
    {"ButtonOK", "OK"},
    {"ButtonCancel", "Cancel"},
    {"ButtonHelp", "Help"},
    {"ButtonSave", "Save"},
    {"ButtonLoad", "Load"},
};

constexpr TDialogText ApproximationTexts[] = {
    {"EmissTransmDlg", "Auto Emissivity Approximation"},
    {"Caption2", "Auto Transmissivity Approximation"},
    {"LabelValue", "Emissivity:"},
    {"Transmissivity", "Transmissivity:"},
    {"LabelTemperature", "Reference Temperature:"},
    {"ButtonRun", "Run"},
    {"ButtonOK", "OK"},
    {"ButtonCancel", "Cancel"},
    {"ButtonHelp", "Help"},
    {"InTolerance", "Temperature in Tolerance!"},
    {"LimitReached", "Aborted ! (Limits: 0.1 to 1.0)"},
    {"MaxTries", "Maximum Tries are passed!"},
};

constexpr TDialogText FixCurrentTexts[] = {
    {"FixCurrentDlg", "Fix Current Output"},
    {"Radio4mA", "    0%  =     4.00 mA"},
    {"Radio5mA", "  10%  =     5.60 mA"},
    {"Radio12mA", "  50%  =   12.00 mA"},
    {"Radio18mA", "  90%  =   18.40 mA"},
    {"Radio20mA", "100%  =   20.00 mA"},
    {"RadioCustom", "Custom Input"},
    {"LabelCustomCurrent", "Custom Current:"},
    {"ButtonApply", "Apply"},
    {"ButtonUnlock", "Unlock"},
    {"ButtonCancel", "Cancel"},
    {"ButtonHelp", "Help"},
    {"MaTo", " mA to "},
    {"Applied", " applied"},
};

constexpr TDialogText MessageTexts[] = {
    {"FileDoesntExist", "File # doesn't exist!"},
    {"NoSetupFile", "# is not a valid sensor setup file!"},
};

constexpr uint8_t AlarmModes[] = {0, 2, 3, 6, 7};
constexpr uint8_t HoldModes[] = {0, 4, 5, 14, 15, 6, 7};
constexpr uint8_t FailSafeModes[] = {0, 2, 3};
constexpr uint8_t AmbientControls[] = {0, 1};
constexpr uint8_t Units[] = {32, 33};

constexpr const char* AlarmStatus[4] = {"       -", "", "LOWER ALARM", "UPPER ALARM"};
constexpr const char* HoldStatusUpTo6[4] = {"        -   ", "        -   ", "Hold Valley ", "Hold Peak   "};
constexpr const char* HoldStatusFrom7[14] = {"        -   ", "        -   ", "Hold (<Trg) ", "Hold (<Trg) ",
                                             "      >Trg  ", "      >Trg  ", "Hold (>Trg) ", "Hold (>Trg) ",
                                             "     Track  ", "     Track  ", "Hold(Track<)", "Hold(Track<)",
                                             "     Track> ", "Hold(Track>)"};

}  // namespace

const TDialogTexts JVSetupDlgTexts{"JVSetupDlg", SetupTexts};
const TDialogTexts EmissTransmDlgTexts{"EmissTransmDlg", ApproximationTexts};
const TDialogTexts FixCurrentDlgTexts{"FixCurrentDlg", FixCurrentTexts};
const TDialogTexts JVMessageTexts{"Messages", MessageTexts};

const std::span<const uint8_t> JVAlarmModeCodes{AlarmModes};
const std::span<const uint8_t> JVHoldModeCodes{HoldModes};
const std::span<const uint8_t> JVFailSafeModeCodes{FailSafeModes};
const std::span<const uint8_t> JVAmbientControlCodes{AmbientControls};
const std::span<const uint8_t> JVUnitCodes{Units};

void WriteJVDialogTexts(TIniFile& lng) {
  WriteDialogTexts(lng, {&JVSetupDlgTexts, &EmissTransmDlgTexts, &FixCurrentDlgTexts, &JVMessageTexts});
}

int JVItemOfCode(std::span<const uint8_t> codes, uint8_t code) {
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == code) return static_cast<int>(i);
  return 0;
}

std::string JVAlarmStatusText(uint8_t status) { return status < 4 ? AlarmStatus[status] : std::string(); }

std::string JVHoldStatusText(uint8_t status, uint8_t softwareRev) {
  if (softwareRev <= 6) return status < 4 ? HoldStatusUpTo6[status] : std::string();
  return status < 14 ? HoldStatusFrom7[status] : std::string();
}
