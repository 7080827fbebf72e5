#include "shell/SectHeader.h"

#include <cstdio>

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The name of the line's first entry: after blanks and tabs, the text up to
// a blank, tab, "=", "-", "!" or ";" (where the load's key ends or fails),
// and the line after it with blanks and tabs skipped. A name of digits only
// is an entry number, never a block's key.
bool EntryName(std::string_view line, std::string_view& name, std::string_view& after) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  size_t start = i;
  while (i < line.size() && !IsBlank(line[i]) && line[i] != '=' && line[i] != '-' && line[i] != '!' && line[i] != ';')
    ++i;
  name = line.substr(start, i - start);
  while (i < line.size() && IsBlank(line[i])) ++i;
  after = line.substr(i);
  if (name.empty()) return false;
  for (char c : name)
    if (c < '0' || c > '9') return true;
  return false;
}

std::string_view KeyName(std::string_view key) {
  if (!key.empty() && key.back() == '=') key.remove_suffix(1);
  return key;
}

// The value of a block entry: "=", tabs, digits, tabs, ";". A blank in the
// value is a character the load refuses for a number, a tab one it skips.
bool BlockValue(std::string_view after, long& number, std::string_view& rest) {
  if (after.empty() || after.front() != '=') return false;
  size_t i = 1;
  while (i < after.size() && after[i] == '\t') ++i;
  size_t start = i;
  while (i < after.size() && after[i] == '0') ++i;
  long n = 0;
  int significant = 0;
  for (; i < after.size() && after[i] >= '0' && after[i] <= '9'; ++i) {
    if (++significant > 18) return false;
    n = n * 10 + (after[i] - '0');
  }
  if (i == start) return false;
  while (i < after.size() && after[i] == '\t') ++i;
  if (i >= after.size() || after[i] != ';') return false;
  number = n;
  rest = after.substr(i + 1);
  return true;
}

}  // namespace

bool Sect_IsHeader(std::string_view line) {
  std::string_view t = Trimmed(line);
  return !t.empty() && t.front() == '/';
}

bool Sect_HeaderName(std::string_view line, std::string_view& name) {
  std::string_view t = Trimmed(line);
  if (t.empty() || t.front() != '/') return false;
  size_t end = t.find('/', 1);
  if (end == std::string_view::npos) return false;
  name = t.substr(1, end - 1);
  return true;
}

bool Sect_SameSection(std::string_view a, std::string_view b) {
  std::string_view na, nb;
  return Sect_HeaderName(a, na) && Sect_HeaderName(b, nb) && na == nb;
}

bool Sect_BlockNumber(std::string_view line, std::string_view key, long& number, std::string_view& rest) {
  std::string_view name, after;
  if (!EntryName(line, name, after) || name != KeyName(key)) return false;
  return BlockValue(after, number, rest);
}

bool Sect_BlockNumber(std::string_view line, std::string_view key, long& number) {
  std::string_view rest;
  return Sect_BlockNumber(line, key, number, rest);
}

bool Sect_SameBlock(std::string_view a, std::string_view b) {
  std::string_view na, nb, aa, ab, ra, rb;
  long x = 0, y = 0;
  return EntryName(a, na, aa) && EntryName(b, nb, ab) && na == nb && BlockValue(aa, x, ra) &&
         BlockValue(ab, y, rb) && x == y;
}

bool Sect_IsBlockKey(std::string_view line, std::string_view key) {
  std::string_view name, after;
  return EntryName(line, name, after) && name == KeyName(key) && !after.empty() && after.front() == '=';
}

std::string Sect_BlockLine(std::string_view key, long number, int width) {
  char num[48];
  std::snprintf(num, sizeof num, "%0*ld", width < 0 ? 0 : (width > 20 ? 20 : width), number);
  return std::string(KeyName(key)) + "=" + num + ";";
}
