#include "app/Language.h"

#include "app/Folders.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

TMessageBoxHandler& MessageBoxHandler() {
  static TMessageBoxHandler handler;
  return handler;
}

bool HasLngExtension(const fs::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".lng";
}

}  // namespace

std::string ReadText(const TIniFile* lng, std::string_view section, std::string_view key,
                     std::string_view def) {
  if (!lng) return std::string(def);
  return lng->ReadString(section, key, def);
}

void WriteText(TIniFile* lng, std::string_view section, std::string_view key, std::string_view text) {
  if (lng) lng->WriteString(section, key, text);
}

std::string LookupText(const TIniFile* lng, std::string_view section, std::string_view key,
                       std::string_view def) {
  if (!lng) return std::string(def);
  if (lng->ValueExists(section, key)) return lng->ReadString(section, key, def);
  return lng->ReadString("Common", key, def);
}

bool IsLanguageFile(const TIniFile& ini) {
  return ini.ReadString("Main", "IniID") == LanguageIniID;
}

std::unique_ptr<const TIniFile> OpenLanguageFile(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return nullptr;
  auto ini = std::make_unique<const TIniFile>(file.string());
  if (!IsLanguageFile(*ini)) return nullptr;
  return ini;
}

std::unique_ptr<TIniFile> OpenLanguageForWriting(const fs::path& dataPath, const fs::path& file) {
  const fs::path target = dataPath / "Help" / SanitiseFileName(file.filename().string());
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) throw EIniFileError("Cannot create " + target.parent_path().string() + ": " + ec.message());
  if (!fs::exists(target, ec) && fs::is_regular_file(file, ec) && !fs::equivalent(file, target, ec))
    fs::copy_file(file, target, ec);
  auto ini = std::make_unique<TIniFile>(target.string());
  if (!ini->ValueExists("Main", "IniID")) ini->WriteString("Main", "IniID", LanguageIniID);
  return ini;
}

std::string LanguageName(const TIniFile* lng) {
  std::string name = SanitiseFileName(ReadText(lng, "Main", "Language", DefaultLanguageName));
  return name.empty() ? DefaultLanguageName : name;
}

std::vector<TLanguageEntry> FindLanguages(const fs::path& helpFolder) {
  std::vector<TLanguageEntry> found;
  std::error_code ec;
  for (fs::directory_iterator it(helpFolder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!HasLngExtension(it->path()) || !it->is_regular_file(ec)) continue;
    try {
      std::unique_ptr<const TIniFile> lng = OpenLanguageFile(it->path());
      if (lng) found.push_back({ReadText(lng.get(), "Main", "Language", it->path().stem().string()),
                                it->path()});
    } catch (const EIniFileError&) {
      // An unreadable file is simply not offered.
    }
  }
  std::sort(found.begin(), found.end(), [](const TLanguageEntry& a, const TLanguageEntry& b) {
    return a.Name != b.Name ? a.Name < b.Name : a.File < b.File;
  });
  return found;
}

fs::path LanguageHelpFile(const fs::path& helpFolder, const TIniFile* lng) {
  std::string name = ReadText(lng, "Main", "HelpFile", DefaultHelpFile);
  if (name.empty() || SanitiseFileName(name) != name) name = DefaultHelpFile;
  if (std::optional<fs::path> p = FindEntryNoCase(helpFolder, name)) return *p;
  if (std::optional<fs::path> p = FindEntryNoCase(helpFolder, DefaultHelpFile)) return *p;
  return helpFolder / DefaultHelpFile;
}

std::string MessageText(const TIniFile* lng, std::string_view key, std::string_view text,
                        std::string_view param) {
  std::string msg = (lng && !key.empty()) ? lng->ReadString("Messages", key, text) : std::string(text);
  if (!param.empty()) {
    size_t hash = msg.find('#');
    if (hash != std::string::npos)
      msg.replace(hash, 1, param);
    else
      msg += param;
  }
  for (size_t at = msg.find("\\n"); at != std::string::npos; at = msg.find("\\n", at + 2))
    msg.replace(at, 2, "\r\n");
  return msg;
}

std::string MessageTitle(const TIniFile* lng, std::string_view titleKey) {
  return ReadText(lng, "Messages", titleKey, titleKey);
}

void SetMessageBoxHandler(TMessageBoxHandler handler) { MessageBoxHandler() = std::move(handler); }

int ShowMessage(const TIniFile* lng, std::string_view key, std::string_view text, int buttons,
                std::string_view titleKey, std::string_view param) {
  const std::string msg = MessageText(lng, key, text, param);
  const std::string title = MessageTitle(lng, titleKey);
  if (const TMessageBoxHandler& handler = MessageBoxHandler()) return handler(msg, title, buttons);
  std::cerr << title << ": " << msg << "\n";
  switch (buttons) {
    case mbYesNo: return idNo;
    case mbYesNoCancel: return idCancel;
    default: return idOK;
  }
}
