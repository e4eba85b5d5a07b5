#include "families/yvyw/YVYWdialogTexts.h"

#include <cstdio>

namespace {

constexpr TDialogText SetupTexts[] = {
    {"YVYWsetupDlg", "Sensor Setup"},
    {"GroupConstants", "Sensor Constants"},
    {"LabelSerialNumber", "Serial Number:"},
    {"LabelDeviceType", "Device Type:"},
    {"LabelUpperLimit", "Model Upper Limit:"},
    {"LabelLowerLimit", "Model Lower Limit:"},
    {"LabelFirmwareRev", "Firmware Revision:"},
    {"LabelCommMode", "Communication:"},
    {"4Wire", "4-Wire"},
    {"2Wire", "2-Wire"},
    {"GroupSensorData", "Sensor Data"},
    {"LabelTempTarget", "Object Temperature:"},
    {"LabelTempIntern", "Internal Temperature:"},
    {"LabelTempWide", "1C-Temperature:"},
    {"LabelAttenuation", "Attenuation:"},
    {"LabelPercent", "Percent of Range:"},
    {"LabelCurrent", "Output Current:"},
    {"LabelTrigger", "Trigger Status:"},
    {"active", "active"},
    {"inactive", "inactive"},
    {"GroupSignal", "Signal Processing"},
    {"LabelEmissivity", "Emissivity:"},
    {"ButtonApEmissivity", "Ap"},
    {"LabelSlope", "Slope:"},
    {"ButtonApSlope", "Ap"},
    {"LabelAvgTime", "Average Time:"},
    {"LabelMode", "Mode:"},
    {"ComboModeItem0", "Off"},
    {"ComboModeItem1", "Averaging"},
    {"ComboModeItem2", "Simple Peak & Time"},
    {"ComboModeItem3", "Simple Peak&Trigger"},
    {"ComboModeItem4", "Simple Peak & Decay"},
    {"ComboModeItem5", "Adv. Peak & Time"},
    {"ComboModeItem6", "Adv. Peak & Trigger"},
    {"ComboModeItem7", "Adv. Peak & Decay"},
    {"ComboModeItem8", "Simple Valley & Time"},
    {"ComboModeItem9", "Simple Valley&Trigger"},
    {"ComboModeItem10", "Simple Valley & Decay"},
    {"ComboModeItem11", "Adv. Valley & Time"},
    {"ComboModeItem12", "Adv. Valley & Trigger"},
    {"ComboModeItem13", "Adv. Valley & Decay"},
    {"LabelHoldTime", "Hold Time:"},
    {"LabelThreshold", "Hold Treshold Temp:"},
    {"LabelHysteresis", "Hold Hysteresis:"},
    {"LabelDecay", "Hold Decay:"},
    {"GroupAttenuation", "Attenuation"},
    {"LabelRelayAtt", "Alarm:"},
    {"LabelFailsafeAtt", "Shut down: "},
    {"LabelAmbControl", "Ambient Control:"},
    {"ComboAmbControlItem0", "Internal"},
    {"ComboAmbControlItem1", "External"},
    {"LabelTempAmbient", "Ambient Temperature:"},
    {"GroupOutput", "Output Signals"},
    {"LabelUnit", "Temperature Unit:"},
    {"ComboUnitItem0", "\xC2\xB0" "C"},
    {"ComboUnitItem1", "\xC2\xB0" "F"},
    {"LabelUpperRange", "Upper Range Limit:"},
    {"LabelLowerRange", "Lower Range Limit:"},
    {"LabelOutputRange", "Output Range:"},
    {"ComboOutputRangeItem0", "0...20mA"},
    {"ComboOutputRangeItem1", "4...20mA"},
    {"LabelAlarmMode", "Alarm Mode:"},
    {"ComboAlarmModeItem0", "Failsafe N.O."},
    {"ComboAlarmModeItem1", "Failsafe N.C."},
    {"ComboAlarmModeItem2", "1 Setpoint N.O."},
    {"ComboAlarmModeItem3", "1 Setpoint N.C."},
    {"ComboAlarmModeItem4", "2 Setpoints N.O."},
    {"ComboAlarmModeItem5", "2 Setpoints N.C."},
    {"LabelUpperAlarm", "Upper Alarm Limit:"},
    {"LabelLowerAlarm", "Lower Alarm Limit:"},
    {"LabelDeadBand", "DeadBand:"},
    {"GroupMaintenance", "Maintenance"},
    {"LabelPollAddr", "Polling Address:"},
    {"LabelBaudRate", "Baud Rate:"},
    {"ComboBaudRateItem0", "  9600"},
    {"ComboBaudRateItem1", "19200"},
    {"ComboBaudRateItem2", "38400"},
    {"CheckLaser", "Laser:"},
    {"CheckPanelLock", "Switch Panel Lock:"},
    {"ButtonOK", "OK"},
    {"ButtonCancel", "Cancel"},
    {"ButtonHelp", "Help"},
    {"ButtonSave", "Save"},
    {"ButtonLoad", "Load"},
    {"SaveDlgTitle", "Save Device Setup"},
    {"OpenDlgTitle", "Load Device Setup"},
};

constexpr TDialogText MaintenanceTexts[] = {
    {"YVYWmaintenanceDlg", "Maintenance"},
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
    {"EmissSlopeDlg", "Auto Emissivity Approximation"},
    {"Caption2", "Auto Slope Approximation"},
    {"LabelDevice", "Device:"},
    {"LabelValue", "Emissivity:"},
    {"Slope", "Slope:"},
    {"LabelTemperature", "Object Temperature:"},
    {"ButtonApprox", "Run"},
    {"ButtonOK", "OK"},
    {"ButtonCancel", "Cancel"},
    {"ButtonHelp", "Help"},
    {"TempInTol", "Temperature in Tolerance!"},
    {"Aborted", "Aborted"},
    {"Limits", "Limits"},
    {"MaxTryPassed", "Maximum Tries are passed!"},
    {"RefIsInternTemp", "The object temperature must differ from the internal temperature!"},
    {"InstrumentErrorCode", "The instrument reads an error code."},
    {"SlopeOnlyYWXW", "Slope Approximation only available for YW/XW"},
};

constexpr TDialogText CommonTexts[] = {
    {"active", "active"},
    {"inactive", "inactive"},
};

}  // namespace

const TDialogTexts YVYWSetupDlgTexts{"YVYWsetupDlg", SetupTexts};
const TDialogTexts YVYWMaintenanceDlgTexts{"YVYWmaintenanceDlg", MaintenanceTexts};
const TDialogTexts YVYWEmissSlopeDlgTexts{"EmissSlopeDlg", ApproximationTexts};
const TDialogTexts YVYWCommonTexts{"Common", CommonTexts};

void WriteYVYWDialogTexts(TIniFile& lng) {
  WriteDialogTexts(lng, {&YVYWSetupDlgTexts, &YVYWMaintenanceDlgTexts, &YVYWEmissSlopeDlgTexts, &YVYWCommonTexts});
}

std::string YVYWApproximationEndText(const TIniFile* lng, const TApproximation& a) {
  auto text = [lng](const char* key) { return DialogText(lng, YVYWEmissSlopeDlgTexts, key); };
  switch (a.End()) {
    case TApproximationEnd::InTolerance: return text("TempInTol");
    case TApproximationEnd::Aborted: {
      char limits[64];
      std::snprintf(limits, sizeof limits, ": %.1f to %.1f)", a.Limits().Min, a.Limits().Max);
      return text("Aborted") + " ! (" + text("Limits") + limits;
    }
    case TApproximationEnd::MaxTries: return text("MaxTryPassed");
    case TApproximationEnd::InstrumentError: return text("InstrumentErrorCode");
    default: return {};
  }
}
