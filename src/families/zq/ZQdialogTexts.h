#pragma once
// The built-in texts of the ZQ dialogs.

#include "families/DialogTexts.h"

extern const TDialogTexts ZQMaintenanceDlgTexts;
extern const TDialogTexts ZQCommonTexts;

constexpr const char* ZQMaintenanceHelpTopic = "46qt";

// Writes the dialogs' texts into a language file.
void WriteZQDialogTexts(TIniFile& lng);
