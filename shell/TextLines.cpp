#include "shell/TextLines.h"

std::string_view TextLines_First(std::string_view content) {
  // A file written with CR alone (an old Mac editor) would otherwise read
  // as one line: its sections could not be found, and a writer would add
  // them a second time.
  return content.substr(0, content.find_first_of("\r\n"));
}

bool TextLines_Next(std::string_view content, size_t& pos, std::string_view& line) {
  line = {};
  if (pos >= content.size()) return false;
  line = TextLines_First(content.substr(pos));
  pos += line.size();
  if (pos < content.size() && content[pos++] == '\r' && pos < content.size() && content[pos] == '\n') ++pos;
  return true;
}

std::vector<std::string> TextLines_Split(std::string_view content) {
  std::vector<std::string> lines;
  size_t pos = 0;
  for (std::string_view line; TextLines_Next(content, pos, line);) lines.emplace_back(line);
  return lines;
}
