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
  // Parses text; an empty text gives an empty file.
  void Parse(std::string_view text);

  bool Find(std::string_view section, std::string_view key, std::string* value) const;
  int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
  // Copies the value (or the default) into out, cut to size - 1 characters and terminated.
  void GetString(std::string_view section, std::string_view key, const char* defaultValue,
                 char* out, size_t size) const;

 private:
  struct Entry {
    std::string section, key, value;
  };
  std::vector<Entry> entries_;
};

// Reads a decimal integer the way the profile reader does: leading blanks, an optional sign,
// digits; stops at the first other character. Overflow wraps as 32-bit arithmetic does.
int ParseProfileInt(std::string_view text);
