#pragma once
// The built-in texts of the JV dialogs (setup, emissivity/transmissivity
// approximation, loop current) and the code tables behind their choices, as
// plain data: the dialogs take their texts from here, and a language file
// can be written without creating a widget.
//
// Keys follow the language files: a control's name for its caption, name +
// "Item" + n for the items of a choice, the dialog's own name for its
// caption, and the keys of the messages in section "Messages".

#include <cstdint>
#include <span>
#include <string>

#include "families/DialogTexts.h"

extern const TDialogTexts JVSetupDlgTexts;      // "JVSetupDlg"
extern const TDialogTexts EmissTransmDlgTexts;  // "EmissTransmDlg"
extern const TDialogTexts FixCurrentDlgTexts;   // "FixCurrentDlg"
extern const TDialogTexts JVMessageTexts;       // "Messages"

// Writes the texts of all three dialogs and their messages.
void WriteJVDialogTexts(TIniFile& lng);

// Choice item index -> the code the instrument uses.
extern const std::span<const uint8_t> JVAlarmModeCodes;      // items 3, 4 only when DevRev > 3
extern const std::span<const uint8_t> JVHoldModeCodes;       // items 3..6 only when DevRev > 4
extern const std::span<const uint8_t> JVFailSafeModeCodes;
extern const std::span<const uint8_t> JVAmbientControlCodes;
extern const std::span<const uint8_t> JVUnitCodes;
// The item that shows a code; 0 for a code the table lacks.
int JVItemOfCode(std::span<const uint8_t> codes, uint8_t code);

// The status texts of the live values, aligned by their blanks (a language
// file would lose those, so they are not language texts).
std::string JVAlarmStatusText(uint8_t status);
std::string JVHoldStatusText(uint8_t status, uint8_t softwareRev);

// The help topics of the three dialogs.
inline constexpr const char* JVSetupHelpTopic = "4lkg";
inline constexpr const char* EmissTransmHelpTopic = "44kz";
inline constexpr const char* FixCurrentHelpTopic = "46qt";
