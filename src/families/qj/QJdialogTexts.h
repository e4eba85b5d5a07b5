#pragma once
// The built-in texts of the QJ dialogs (setup, maintenance, emissivity and
// transmissivity approximation) and the codes behind their lists.

#include <cstdint>
#include <span>

#include "families/Approximation.h"
#include "families/DialogTexts.h"

extern const TDialogTexts QJSetupDlgTexts;        // "QJSetupDlg"
extern const TDialogTexts QJMaintenanceDlgTexts;  // "QJMaintenanceDlg"
extern const TDialogTexts QJEmissTransmDlgTexts;  // "QJEmissTransmDlg"
extern const TDialogTexts QJCommonTexts;          // "Common"
extern const TDialogTexts QJMessageTexts;         // "Messages"

// Writes the texts of the three dialogs, "Common" and "Messages".
void WriteQJDialogTexts(TIniFile& lng);
// The approximation's status texts from "Messages".
TApproximationTexts QJApproximationTexts(const TIniFile* lng);

// List item -> the device's code (TQJdevice's enumerations, unit codes).
extern const std::span<const uint8_t> QJEmissModeCodes;   // em_Int, em_Ext, em_Dig
extern const std::span<const uint8_t> QJAmbControlCodes;  // ac_int, ac_ext, ac_AnalogInp
extern const std::span<const uint8_t> QJOutputModeCodes;  // 0..20 mA, 4..20 mA, mV, TC J, TC K
extern const std::span<const uint8_t> QJAlarmModeCodes;   // rm_on is not offered
extern const std::span<const uint8_t> QJTriggerModeCodes;
extern const std::span<const uint8_t> QJUnitCodes;

// The help topics.
inline constexpr const char* QJSetupHelpTopic = "4lkg";
inline constexpr const char* QJMaintenanceHelpTopic = "46qt";
inline constexpr const char* QJEmissivityHelpTopic = "5nse";
inline constexpr const char* QJTransmissivityHelpTopic = "33u6";
