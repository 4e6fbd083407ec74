/*
 * Reads profile text into a list of entries and also edits such text in place. IniFile::Parse
 * fills entries_ in file order, and GetInt and GetString both look up through Find, which scans
 * that list from the front. SetIniValue does not use the list: it walks the raw text again by the
 * same section and key rules, so that it can copy every byte it does not change. Trim and
 * EqualNoCase are shared by both walks and must keep treating names alike.
 */
#include "platform/decode/ini.h"

#include <cstdint>
#include <cstring>

namespace {

// The tests b < e and e > b keep a text of blanks only from running past its ends; it comes out
// empty. The result is a view into s, not a copy.
std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
    --e;
  return s.substr(b, e - b);
}

// Folds only the ASCII letters A to Z, whatever the locale; other bytes, such as those of UTF-8
// letters, must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

void IniFile::Parse(std::string_view text) {
  entries_.clear();
  found_ = 0;
  // The UTF-8 byte-order mark some editors begin a file with is no part of its first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string section;
  // A flag of its own, because a header "[]" opens a section whose name is empty; keys before the
  // first header are dropped.
  bool inSection = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(pos, end - pos));
    // Steps over the line feed; after a last line without one, pos passes the end and the loop
    // stops.
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // Without a ']' the name runs to the end of the line; whatever follows a ']' is ignored.
      size_t close = line.find(']');
      section = std::string(Trim(
          line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      inSection = true;
      continue;
    }
    if (!inSection) continue;
    // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = Trim(line.substr(0, eq));
    std::string_view value = Trim(line.substr(eq + 1));
    // The size test keeps a lone quote from counting as both opening and closing. Trimming came
    // first, so blanks inside the quotes survive.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    entries_.push_back({section, std::string(key), std::string(value)});
  }
}

// A miss leaves *value untouched; a null value just asks whether the key exists. The count is
// mutable so that const lookups can raise it.
bool IniFile::Find(std::string_view section, std::string_view key, std::string* value) const {
  for (const Entry& e : entries_) {
    if (EqualNoCase(e.section, section) && EqualNoCase(e.key, key)) {
      if (value) *value = e.value;
      ++found_;
      return true;
    }
  }
  return false;
}

int ParseProfileInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  // Unsigned, so that overflow wraps: "4294967297" gives 1. "-5" becomes 0 - 5, which converts
  // back to -5.
  uint32_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    ++i;
  }
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
  std::string value;
  // A key without a value counts as missing: the default stands.
  if (!Find(section, key, &value) || value.empty()) return defaultValue;
  return ParseProfileInt(value);
}

void IniFile::GetString(std::string_view section, std::string_view key, const char* defaultValue,
                        char* out, size_t size) const {
  // With size 0 there is no room for the terminator, and size - 1 below would wrap to a huge
  // limit.
  if (size == 0) return;
  std::string value;
  // Unlike GetInt, a key with an empty value yields the empty text, not the default.
  if (!Find(section, key, &value)) value = defaultValue ? defaultValue : "";
  size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memmove(out, value.data(), n);
  out[n] = '\0';
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
  const bool crlf = text.find("\r\n") != std::string_view::npos;
  const char* newline = crlf ? "\r\n" : "\n";
  bool inSection = false, sectionSeen = false, firstSectionOver = false;
  size_t insertAt = std::string_view::npos;  // just after the last key line of the section
  size_t pos = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // Offsets are counted in the untrimmed text, since the edit below cuts and inserts at them.
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    std::string_view line = Trim(raw);
    if (!line.empty() && line[0] == '[') {
      // From the next header on, the insertion point is frozen in the first matching section,
      // while later sections of that name are still searched for the key.
      if (inSection) firstSectionOver = true;
      size_t close = line.find(']');
      std::string_view name = Trim(
          line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      inSection = EqualNoCase(name, section);
      // A section without keys gets the new line directly below its header.
      if (inSection && !sectionSeen) sectionSeen = true, insertAt = next;
    } else if (inSection && !line.empty() && line[0] != ';') {
      size_t eq = raw.find('=');
      if (eq != std::string_view::npos && EqualNoCase(Trim(raw.substr(0, eq)), key)) {
        // The value runs from after '=' to the line's end, its carriage return kept.
        size_t valueEnd = raw.size();
        if (valueEnd > 0 && raw[valueEnd - 1] == '\r') --valueEnd;
        // Blanks and quotes after '=' are replaced along with the old value: "Speed = 3" set to 7
        // becomes "Speed =7".
        std::string out(text.substr(0, pos + eq + 1));
        out.append(value);
        out.append(text.substr(pos + valueEnd));
        return out;
      }
      // Only lines with '=' move the point, so blank lines and comments that end the section stay
      // below the new key.
      if (eq != std::string_view::npos && !firstSectionOver) insertAt = next;
    }
    pos = next;
  }
  std::string out(text);
  const bool bodyEmpty = text.size() == (text.substr(0, 3) == "\xEF\xBB\xBF" ? 3u : 0u);
  std::string line = std::string(key) + "=" + std::string(value) + newline;
  if (sectionSeen) {
    // A last line without an ending needs one first, or the new key would be glued to it.
    if (insertAt > 0 && insertAt == text.size() && text.back() != '\n') line = newline + line;
    out.insert(insertAt, line);
    return out;
  }
  // The first newline ends an unfinished last line, the second leaves a blank line before the new
  // header. An empty text or a bare byte-order mark gets neither.
  if (!bodyEmpty) {
    if (out.back() != '\n') out += newline;
    out += newline;
  }
  out += "[" + std::string(section) + "]" + newline + line;
  return out;
}
