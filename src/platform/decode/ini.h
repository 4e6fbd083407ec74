// A reader of Windows-style profile (INI) files with the profile-reader rules: section and key
// names match without regard to case, names and values are trimmed of surrounding blanks, lines
// starting with ';' are comments, the first matching section and key win, a value in matching
// double or single quotes loses them, integers are read as an optional sign and the decimal
// digits that follow (anything else reads as 0; an empty value gives the default).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class IniFile {
 public:
  // Parses text (after a UTF-8 byte-order mark, when it begins with one); an empty text gives an
  // empty file.
  void Parse(std::string_view text);

  bool Find(std::string_view section, std::string_view key, std::string* value) const;
  // How many lookups (Find, GetInt, GetString) found their key since the last Parse.
  size_t FoundCount() const { return found_; }
  int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
  // Copies the value (or the default) into out, cut to size - 1 characters and terminated.
  void GetString(std::string_view section, std::string_view key, const char* defaultValue,
                 char* out, size_t size) const;

 private:
  struct Entry {
    std::string section, key, value;
  };
  std::vector<Entry> entries_;
  mutable size_t found_ = 0;
};

// Reads a decimal integer the way the profile reader does: leading blanks, an optional sign,
// digits; stops at the first other character. Overflow wraps as 32-bit arithmetic does.
int ParseProfileInt(std::string_view text);

// The text of an INI file with one key set to value, everything else kept byte for byte: the
// comments, the order, the keys nobody knows, a leading UTF-8 byte order mark and each line's own
// ending. The key the reader finds (the first of that name in a section of that name, names
// without regard to case) gets the value; a key the file lacks is added after the last key of the
// first section of that name; a section the file lacks is added at the end.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);
