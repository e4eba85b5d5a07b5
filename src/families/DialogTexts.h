#pragma once
// The built-in texts of a family's dialogs as plain tables: a dialog takes
// its texts from here, and a language file can be written without creating
// a widget.
//
// Keys follow the language files: a control's name for its caption, name +
// "Item" + n for the items of a choice, name + "Hint" for a hint, the
// dialog's own name for its caption, and the keys of messages in section
// "Messages".

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

class TIniFile;

struct TDialogText {
  const char* Key;
  const char* Text;
};

struct TDialogTexts {
  const char* Section;  // the dialog's name, "Common" or "Messages"
  std::span<const TDialogText> Texts;
};

// The built-in text of key in a table; empty when the table lacks it.
std::string DialogBuiltInText(const TDialogTexts& table, const std::string& key);
// key from the table's section of lng, else from "Common", else built in.
std::string DialogText(const TIniFile* lng, const TDialogTexts& table, const std::string& key);
// The items key + "Item0", key + "Item1", ... as far as the table holds them.
std::vector<std::string> DialogItems(const TIniFile* lng, const TDialogTexts& table, const std::string& key);
// Writes every text of the tables into their sections.
void WriteDialogTexts(TIniFile& lng, std::initializer_list<const TDialogTexts*> tables);

// The messages of every setup dialog's Save and Load ("Messages").
extern const TDialogTexts SetupFileMessageTexts;
