#pragma once

// Settings, configuration and language files: an ordered INI file.
//
//  - Section and key names compare without regard to ASCII case; the file keeps
//    its order, comments and blank lines.
//  - A new key goes after the last key of its section, a new section at the
//    end of the file. Values are everything after the first '=' (blanks around
//    it trimmed), so '=' and ';' inside values stay as they are.
//  - Every write reaches the file at once, replacing it atomically (temporary
//    file in the same folder, then rename; the old file's mode is kept). Group
//    many writes between BeginUpdate and EndUpdate to write the file once.
//  - Each line is read as UTF-8 when valid, else as Windows-1252, with LF or
//    CRLF line ends (any CRs before the LF); files are written in UTF-8 with
//    the line ends they had (LF for a new file).
//  - Only regular files of at most MaxFileSize bytes are read.
//  - A file that cannot be read or written raises EIniFileError; the old file
//    stays as it was. A missing file reads as empty.

#include <sys/types.h>

#include <list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class EIniFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Counts a configuration may give (sets, tracks, devices, groups); more
// would only be a damaged or hostile file that makes the program build
// objects for minutes.
inline constexpr int MaxConfigCount = 1000;

class TIniFile {
public:
  // Settings and configurations are kilobytes; anything far larger is none.
  static constexpr unsigned long long MaxFileSize = 16 * 1024 * 1024;

  // Reads the file when it exists.
  explicit TIniFile(std::string fileName);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::string& FileName() const { return fileName_; }

  // The mode of the file whenever this object writes it, also of an existing
  // file: 0600 for the settings file, which holds password hashes. Without
  // it an existing file keeps its mode and a new one gets 0666 less umask.
  void SetFileMode(mode_t mode) {
    fileMode_ = mode;
    fixedMode_ = true;
  }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def = {}) const;
  // CR and LF in a value would start new lines in the file: they become blanks.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  // Decimal; a value that is no integer (or out of range) gives def.
  int ReadInteger(std::string_view section, std::string_view key, int def = 0) const;
  // A count (default 0): outside 0 .. max raises std::runtime_error
  // "<section>: <key> <n> is out of range (0 .. <max>)".
  int ReadCount(std::string_view section, std::string_view key, int max = MaxConfigCount) const;
  void WriteInteger(std::string_view section, std::string_view key, int value);

  // Written "1"/"0", read as an integer: non-zero is true.
  bool ReadBool(std::string_view section, std::string_view key, bool def = false) const;
  void WriteBool(std::string_view section, std::string_view key, bool value);

  // In the current format profile: read with '.' or ',', written with the
  // profile's decimal separator, shortest text that reads back exactly
  // (the float overload writes "0.1" for 0.1f).
  double ReadFloat(std::string_view section, std::string_view key, double def = 0.0) const;
  void WriteFloat(std::string_view section, std::string_view key, double value);
  void WriteFloat(std::string_view section, std::string_view key, float value);

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // Names as spelled in the file, in file order.
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSection(std::string_view section) const;

  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);

  // Writes are collected until the outermost EndUpdate, which writes the
  // file when something changed. Nested calls count.
  void BeginUpdate();
  void EndUpdate();
  // Writes the file now (also when unchanged).
  void UpdateFile();

private:
  struct TLine {
    std::string Text;  // the line as read; rebuilt when the value changes
    std::string Key;   // empty for comments, blank and other lines
    std::string Value;
  };
  struct TSection {
    std::string Name;
    std::string Header;  // the header line as read
    std::list<TLine> Lines;
    std::unordered_map<std::string, std::list<TLine>::iterator> Keys;  // by folded name
  };

  void Load();
  TSection* FindSection(std::string_view section);
  const TSection* FindSection(std::string_view section) const;
  const TLine* FindKey(std::string_view section, std::string_view key) const;
  void Changed();

  std::string fileName_;
  mode_t fileMode_ = 0666;
  bool fixedMode_ = false;
  bool crlf_ = false;
  std::list<TLine> preamble_;  // lines before the first section
  std::list<TSection> sections_;
  std::unordered_map<std::string, std::list<TSection>::iterator> sectionIndex_;
  int updateCount_ = 0;
  bool dirty_ = false;
};

// ---- Text encodings ----------------------------------------------------------------
// Text in memory is UTF-8. Text files and single-byte text fields of binary
// formats may be Windows-1252 (the degree sign is 0xB0).

bool IsValidUtf8(std::string_view bytes);
std::string Cp1252ToUtf8(std::string_view bytes);
// Characters Windows-1252 cannot hold become '?'.
std::string Utf8ToCp1252(std::string_view text);
// UTF-8 when valid, else Windows-1252 (texts from instruments, locales and
// lines of text files).
std::string DecodeText(std::string_view bytes);
void AppendUtf8(std::string& out, char32_t c);
