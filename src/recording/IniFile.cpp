#include "recording/IniFile.h"

#include "recording/FileIo.h"
#include "recording/FormatProfile.h"
#include "recording/NameCompare.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace {

std::string_view trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = FoldedChar(c);
  return out;
}

void checkName(std::string_view name, std::string_view forbidden, const char* what) {
  if (name.empty() || trimmed(name).size() != name.size() ||
      name.find_first_of(forbidden) != std::string_view::npos || name[0] == ';' || name[0] == '#' ||
      name[0] == '[')
    throw std::invalid_argument(std::string("invalid INI ") + what + " name \"" + std::string(name) + "\"");
}

[[noreturn]] void fail(const std::string& action, const std::string& file, int err) {
  throw EIniFileError("Cannot " + action + " \"" + file + "\": " + std::strerror(err));
}

// Replaces `path` by `contents`: a temporary file in the same folder, synced,
// then renamed over the old one, so that a reader sees either file whole.
// fixedMode: the new file gets `mode` even when the old one had another.
void replaceFile(const std::string& path, std::string_view contents, mode_t mode, bool fixedMode) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target = path;
  if (const fs::path real = fs::canonical(target, ec); !ec)
    target = real;  // through a symbolic link to the file itself

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;

  std::string temp;
  const int fd = CreateTempBeside(target.string(), exists || fixedMode ? 0600 : mode, temp);
  if (fd < 0) fail("write", target.string(), errno);

  const bool moded = fixedMode ? ::fchmod(fd, mode) == 0 : !exists || ::fchmod(fd, st.st_mode & 07777) == 0;
  bool ok = moded && WriteAll(fd, contents.data(), contents.size());
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && !ReplaceByTemp(temp, target.string())) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    fail("write", target.string(), err);
  }
}

// Windows-1252 0x80..0x9F; the five unassigned bytes map to the C1 controls,
// as Windows does, so that they survive a round trip.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one UTF-8 character at s[i]; returns its length, 0 when invalid.
size_t decodeUtf8(std::string_view s, size_t i, char32_t& c) {
  const unsigned char b0 = static_cast<unsigned char>(s[i]);
  size_t len;
  char32_t min;
  if (b0 < 0x80) {
    c = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, min = 0x80, c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, min = 0x800, c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, c = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

// ---- Text encodings ----------------------------------------------------------------

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsValidUtf8(std::string_view bytes) {
  char32_t c;
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = decodeUtf8(bytes, i, c);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const unsigned char b = static_cast<unsigned char>(ch);
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    size_t n = decodeUtf8(text, i, c);
    if (n == 0) {
      out += '?';
      i += 1;
      continue;
    }
    i += n;
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    char byte = '?';
    for (int k = 0; k < 32; ++k)
      if (kCp1252High[k] == c) byte = static_cast<char>(0x80 + k);
    out += byte;
  }
  return out;
}

std::string DecodeText(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

// ---- TIniFile ------------------------------------------------------------------------

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) { Load(); }

TIniFile::~TIniFile() = default;

void TIniFile::Load() {
  const int fd = OpenRegularFile(fileName_, MaxFileSize);
  if (fd < 0) {
    if (errno == ENOENT) return;
    throw EIniFileError("Cannot read \"" + fileName_ + "\": " + OpenErrorText(errno));
  }
  std::string bytes;
  char buf[65536];
  // The size checked at the open; a file that grows meanwhile is still bounded.
  while (bytes.size() <= MaxFileSize) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      fail("read", fileName_, err);
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (bytes.size() > MaxFileSize) fail("read", fileName_, EFBIG);

  std::string_view text = bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const size_t firstLf = text.find('\n');
  crlf_ = firstLf != std::string::npos && firstLf > 0 && text[firstLf - 1] == '\r';

  TSection* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view lineBytes = text.substr(pos, end - pos);
    pos = end + 1;
    while (!lineBytes.empty() && lineBytes.back() == '\r') lineBytes.remove_suffix(1);
    // One line of another encoding must not turn the rest of the file.
    const std::string decoded = DecodeText(lineBytes);
    const std::string_view raw = decoded;
    const std::string_view t = trimmed(raw);

    if (!t.empty() && t[0] == '[') {
      const size_t close = t.find(']');
      const std::string name(
          trimmed(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      current = FindSection(name);
      if (!current) {  // a repeated section is merged into the first
        sections_.push_back(TSection{name, std::string(raw), {}, {}});
        sectionIndex_[folded(name)] = std::prev(sections_.end());
        current = &sections_.back();
      }
      continue;
    }
    TLine line{std::string(raw), {}, {}};
    const size_t eq = t.find('=');
    if (!t.empty() && t[0] != ';' && t[0] != '#' && eq != std::string_view::npos && eq > 0) {
      line.Key = std::string(trimmed(t.substr(0, eq)));
      line.Value = std::string(trimmed(t.substr(eq + 1)));
    }
    if (!current) {
      line.Key.clear();  // nothing before the first section is a key
      preamble_.push_back(std::move(line));
      continue;
    }
    current->Lines.push_back(std::move(line));
    if (const std::string& key = current->Lines.back().Key; !key.empty())
      current->Keys.emplace(folded(key), std::prev(current->Lines.end()));  // first one wins
  }
}

TIniFile::TSection* TIniFile::FindSection(std::string_view section) {
  const auto it = sectionIndex_.find(folded(section));
  return it == sectionIndex_.end() ? nullptr : &*it->second;
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view section) const {
  const auto it = sectionIndex_.find(folded(section));
  return it == sectionIndex_.end() ? nullptr : &*it->second;
}

const TIniFile::TLine* TIniFile::FindKey(std::string_view section, std::string_view key) const {
  const TSection* s = FindSection(section);
  if (!s) return nullptr;
  const auto it = s->Keys.find(folded(key));
  return it == s->Keys.end() ? nullptr : &*it->second;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  const TLine* line = FindKey(section, key);
  return line ? line->Value : std::string(def);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  checkName(section, "]\r\n", "section");
  checkName(key, "=\r\n", "key");
  std::string v(value);
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';

  TSection* s = FindSection(section);
  if (!s) {
    sections_.push_back(TSection{std::string(section), std::string("[").append(section).append("]"), {}, {}});
    sectionIndex_[folded(section)] = std::prev(sections_.end());
    s = &sections_.back();
  }
  const std::string fkey = folded(key);
  if (const auto it = s->Keys.find(fkey); it != s->Keys.end()) {
    TLine& line = *it->second;
    if (line.Value == v) return;
    line.Value = v;
    line.Text = line.Key + "=" + v;
  } else {
    // After the last key, so that blank lines and comments that lead into
    // the next section stay in front of it.
    auto where = s->Lines.begin();
    for (auto l = s->Lines.begin(); l != s->Lines.end(); ++l)
      if (!l->Key.empty()) where = std::next(l);
    const auto inserted = s->Lines.insert(where, TLine{std::string(key) + "=" + v, std::string(key), v});
    s->Keys.emplace(fkey, inserted);
  }
  Changed();
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  const TLine* line = FindKey(section, key);
  if (!line) return def;
  std::string_view t = line->Value;
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  int v = 0;
  const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
  return res.ec == std::errc() && res.ptr == t.data() + t.size() && !t.empty() ? v : def;
}

int TIniFile::ReadCount(std::string_view section, std::string_view key, int max) const {
  const int n = ReadInteger(section, key, 0);
  if (n < 0 || n > max)
    throw std::runtime_error(std::string(section) + ": " + std::string(key) + " " + std::to_string(n) +
                             " is out of range (0 .. " + std::to_string(max) + ")");
  return n;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
  const TLine* line = FindKey(section, key);
  double v = def;
  return line && TextToFloat(line->Value, v) ? v : def;
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, FloatToText(value));
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, float value) {
  WriteString(section, key, FloatToText(value));
}

bool TIniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindKey(section, key) != nullptr;
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const TSection& s : sections_) names.push_back(s.Name);
  return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const TSection* s = FindSection(section))
    for (const TLine& l : s->Lines)
      if (!l.Key.empty() && &*s->Keys.at(folded(l.Key)) == &l) keys.push_back(l.Key);
  return keys;
}

void TIniFile::EraseSection(std::string_view section) {
  const auto it = sectionIndex_.find(folded(section));
  if (it == sectionIndex_.end()) return;
  sections_.erase(it->second);
  sectionIndex_.erase(it);
  Changed();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  TSection* s = FindSection(section);
  if (!s) return;
  const std::string fkey = folded(key);
  if (s->Keys.erase(fkey) == 0) return;
  s->Lines.remove_if([&](const TLine& l) { return !l.Key.empty() && folded(l.Key) == fkey; });
  Changed();
}

void TIniFile::BeginUpdate() { ++updateCount_; }

void TIniFile::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0 && dirty_) UpdateFile();
}

void TIniFile::Changed() {
  dirty_ = true;
  if (updateCount_ == 0) UpdateFile();
}

void TIniFile::UpdateFile() {
  const char* eol = crlf_ ? "\r\n" : "\n";
  std::string out;
  for (const TLine& l : preamble_) out += l.Text + eol;
  for (const TSection& s : sections_) {
    out += s.Header + eol;
    for (const TLine& l : s.Lines) out += l.Text + eol;
  }
  replaceFile(fileName_, out, fileMode_, fixedMode_);
  dirty_ = false;
}
