#pragma once
// The built-in texts of the YD dialogs.

#include "families/DialogTexts.h"

extern const TDialogTexts YDSetupDlgTexts;        // "YDSetupDlg"
extern const TDialogTexts YDMaintenanceDlgTexts;  // "YDMaintenanceDlg"
extern const TDialogTexts YDEmissTransmDlgTexts;  // "YDEmissTransmDlg"
extern const TDialogTexts YDCommonTexts;          // "Common"

// Writes the texts of the dialogs and "Common".
void WriteYDDialogTexts(TIniFile& lng);

inline constexpr const char* YDSetupHelpTopic = "4lkg";
inline constexpr const char* YDMaintenanceHelpTopic = "3cfb";
inline constexpr const char* YDEmissivityHelpTopic = "069a";
inline constexpr const char* YDTransmissivityHelpTopic = "88j2";
