#pragma once
// Language files: INI files whose texts replace the built-in texts of
// windows and messages. Every lookup has a built-in default, so everything
// works without a language file (a null pointer below).

#include "recording/IniFile.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TFolders;

inline constexpr const char* LanguageIniID = "Vindrel Language File";
inline constexpr const char* DefaultLanguageName = "English";
inline constexpr const char* DefaultHelpFile = "English.chm";

// The value of key in section, or def without a language file or key.
std::string ReadText(const TIniFile* lng, std::string_view section, std::string_view key,
                     std::string_view def);
// Writes only when a language file is given.
void WriteText(TIniFile* lng, std::string_view section, std::string_view key, std::string_view text);
// A control's text: key in the window's section when it holds the key, else
// in "Common", else def.
std::string LookupText(const TIniFile* lng, std::string_view section, std::string_view key,
                       std::string_view def);

// True when "IniID" in "Main" reads exactly LanguageIniID.
bool IsLanguageFile(const TIniFile& ini);
// Opens a language file for reading; nullptr when it does not exist or is no
// language file. It is const: the program never writes to the file it reads
// its texts from, which may lie in the program's own folder.
std::unique_ptr<const TIniFile> OpenLanguageFile(const std::filesystem::path& file);
// Opens the file that a language's texts are written to: a copy of file
// under the same (sanitised) name in the "Help" folder of dataPath, made
// when it does not exist yet.
std::unique_ptr<TIniFile> OpenLanguageForWriting(const std::filesystem::path& dataPath,
                                                 const std::filesystem::path& file);
// "Language" of "Main", default "English"; safe to put into a file name.
std::string LanguageName(const TIniFile* lng);

struct TLanguageEntry {
  std::string Name;            // "Language" of the file
  std::filesystem::path File;  // the file found in the help folder
};
// The language files (".lng" in any case) of helpFolder whose identification
// is right, sorted by name.
std::vector<TLanguageEntry> FindLanguages(const std::filesystem::path& helpFolder);

// The help file: "HelpFile" of "Main" (default "English.chm") in the help
// folder, else "English.chm" there. Only a bare file name is taken from the
// language file, so it cannot point outside the help folder.
std::filesystem::path LanguageHelpFile(const std::filesystem::path& helpFolder, const TIniFile* lng);

// ---- Message box -------------------------------------------------------------------

enum : int { mbOK = 0, mbYesNoCancel = 3, mbYesNo = 4 };            // buttons
enum : int { idOK = 1, idCancel = 2, idYes = 6, idNo = 7 };         // results

// The message: key in "Messages" (default text); param replaces the first
// "#" or, without one, is appended; every "\n" (two characters) becomes CR LF.
std::string MessageText(const TIniFile* lng, std::string_view key, std::string_view text,
                        std::string_view param = {});
// titleKey in "Messages" (default titleKey itself).
std::string MessageTitle(const TIniFile* lng, std::string_view titleKey);

// Shows text under title with the buttons and returns the button pressed.
// The GUI installs its message box; without one the message goes to
// standard error and the answer is the cautious one (OK, No, Cancel).
using TMessageBoxHandler =
    std::function<int(const std::string& text, const std::string& title, int buttons)>;
void SetMessageBoxHandler(TMessageBoxHandler handler);

int ShowMessage(const TIniFile* lng, std::string_view key, std::string_view text, int buttons,
                std::string_view titleKey, std::string_view param = {});
