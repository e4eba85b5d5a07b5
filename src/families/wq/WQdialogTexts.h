#pragma once
// The built-in texts of the WQ maintenance and approximation dialogs.

#include "families/DialogTexts.h"

extern const TDialogTexts WQMaintenanceDlgTexts;  // "WQMaintenanceDlg"
extern const TDialogTexts WQEmissTransmDlgTexts;  // "WQEmissTransmDlg"
extern const TDialogTexts WQCommonTexts;          // "Common"

// Writes the texts of the dialogs and "Common".
void WriteWQDialogTexts(TIniFile& lng);

inline constexpr const char* WQSetupHelpTopic = "4lkg";
inline constexpr const char* WQMaintenanceHelpTopic = "3cfb";
inline constexpr const char* WQEmissivityHelpTopic = "5nse";
inline constexpr const char* WQTransmissivityHelpTopic = "33u6";
