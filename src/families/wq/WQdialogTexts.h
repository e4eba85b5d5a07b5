#pragma once
// The built-in texts of the WQ dialogs and the codes behind their lists.

#include <cstdint>
#include <span>

#include "families/DialogTexts.h"

const TDialogTexts& WQSetupDlgTexts();            // "WQSetupDlg": QJ's, changed

extern const TDialogTexts WQMaintenanceDlgTexts;  // "WQMaintenanceDlg"
extern const TDialogTexts WQEmissTransmDlgTexts;  // "WQEmissTransmDlg"
extern const TDialogTexts WQCommonTexts;          // "Common"

// Writes the texts of the dialogs and "Common".
void WriteWQDialogTexts(TIniFile& lng);

// List item -> TWQDevice's enumerations.
extern const std::span<const uint8_t> WQAlarmModeCodes;    // rm_on is not offered
extern const std::span<const uint8_t> WQTriggerModeCodes;  // with tm_Laser

inline constexpr const char* WQSetupHelpTopic = "4lkg";
inline constexpr const char* WQMaintenanceHelpTopic = "3cfb";
inline constexpr const char* WQEmissivityHelpTopic = "5nse";
inline constexpr const char* WQTransmissivityHelpTopic = "33u6";
