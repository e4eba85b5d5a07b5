#pragma once
// The built-in texts of the YVYW dialogs (setup, maintenance, emissivity and
// slope approximation) and their help topics.

#include <string>

#include "families/Approximation.h"
#include "families/DialogTexts.h"

extern const TDialogTexts YVYWSetupDlgTexts;        // "YVYWsetupDlg"
extern const TDialogTexts YVYWMaintenanceDlgTexts;  // "YVYWmaintenanceDlg"
extern const TDialogTexts YVYWEmissSlopeDlgTexts;   // "EmissSlopeDlg"
extern const TDialogTexts YVYWCommonTexts;          // "Common"

// Writes the texts of the three dialogs and their "Common" ones.
void WriteYVYWDialogTexts(TIniFile& lng);

// How an approximation ended, in the dialog's language: "Temperature in
// Tolerance!", "Aborted ! (Limits: 0.1 to 1.0)", "Maximum Tries are passed!".
std::string YVYWApproximationEndText(const TIniFile* lng, const TApproximation& approximation);

inline constexpr const char* YVYWSetupHelpTopic = "4lkg";
inline constexpr const char* YVYWMaintenanceHelpTopic = "46qt";
inline constexpr const char* YVYWEmissivityHelpTopic = "5nse";
inline constexpr const char* YVYWSlopeHelpTopic = "6uni";
