#pragma once
// The built-in texts of the ZQ dialogs.

#include "families/DialogTexts.h"

extern const TDialogTexts ZQSetupDlgTexts;        // "ZQSetupDlg"
extern const TDialogTexts ZQMessageTexts;         // "Messages": the trigger warnings
extern const TDialogTexts ZQMaintenanceDlgTexts;
extern const TDialogTexts ZQCommonTexts;
extern const TDialogTexts ZQEmissTransmDlgTexts;  // "EmissTransmDlg"

constexpr const char* ZQSetupHelpTopic = "4lkg";
constexpr const char* ZQMaintenanceHelpTopic = "46qt";
constexpr const char* ZQEmissivityHelpTopic = "5nse";
constexpr const char* ZQTransmissivityHelpTopic = "33u6";

// Writes the dialogs' texts into a language file.
void WriteZQDialogTexts(TIniFile& lng);
