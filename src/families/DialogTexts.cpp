#include "families/DialogTexts.h"

#include "recording/IniFile.h"

namespace {

constexpr TDialogText SetupFileMessages[] = {
    {"FileDoesntExist", "File # doesn't exist!"},
    {"NoSetupFile", "# is not a valid sensor setup file!"},
    {"FileNotWritten", "File # could not be written!"},
};

}  // namespace

const TDialogTexts SetupFileMessageTexts{"Messages", SetupFileMessages};

std::string DialogBuiltInText(const TDialogTexts& table, const std::string& key) {
  for (const TDialogText& t : table.Texts)
    if (key == t.Key) return t.Text;
  return {};
}

std::string DialogText(const TIniFile* lng, const TDialogTexts& table, const std::string& key) {
  const std::string builtIn = DialogBuiltInText(table, key);
  if (!lng) return builtIn;
  if (lng->ValueExists(table.Section, key)) return lng->ReadString(table.Section, key, builtIn);
  return lng->ReadString("Common", key, builtIn);
}

std::vector<std::string> DialogItems(const TIniFile* lng, const TDialogTexts& table, const std::string& key) {
  std::vector<std::string> items;
  for (;;) {
    const std::string item = key + "Item" + std::to_string(items.size());
    if (DialogBuiltInText(table, item).empty()) return items;
    items.push_back(DialogText(lng, table, item));
  }
}

void WriteDialogTexts(TIniFile& lng, std::initializer_list<const TDialogTexts*> tables) {
  lng.BeginUpdate();
  try {
    for (const TDialogTexts* table : tables)
      for (const TDialogText& t : table->Texts) lng.WriteString(table->Section, t.Key, t.Text);
  } catch (...) {
    lng.EndUpdate();
    throw;
  }
  lng.EndUpdate();
}
