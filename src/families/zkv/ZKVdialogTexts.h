#pragma once
// The built-in texts of the ZKV dialogs (setup, maintenance, emissivity and
// transmissivity approximation, certificate) and their help topics. The
// approximation's status texts and the shared words ("active", "Average
// Time", ...) are those of the QJ dialogs, in "Messages" and "Common".

#include "families/DialogTexts.h"

extern const TDialogTexts ZKVSetupDlgTexts;        // "ZKVSetupDlg"
extern const TDialogTexts ZKVMaintenanceDlgTexts;  // "ZKVMaintenanceDlg"
extern const TDialogTexts ZKVEmissTransmDlgTexts;  // "ZKVEmissTransmDlg"
extern const TDialogTexts ZKVCertificateDlgTexts;  // "ZKVCertificateDlg"
extern const TDialogTexts ZKVMessageTexts;         // "Messages"

inline constexpr const char* ZKVSetupHelpTopic = "4lkg";
inline constexpr const char* ZKVMaintenanceHelpTopic = "46qt";
inline constexpr const char* ZKVEmissivityHelpTopic = "5nse";
inline constexpr const char* ZKVTransmissivityHelpTopic = "33u6";

// Writes the dialogs' texts into a language file.
void WriteZKVDialogTexts(TIniFile& lng);
