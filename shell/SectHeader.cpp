#include "shell/SectHeader.h"

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  return s;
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
