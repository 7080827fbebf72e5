#include "shell/TextLines.h"

std::vector<std::string> TextLines_Split(std::string_view content) {
  std::vector<std::string> lines;
  size_t pos = 0;
  for (std::string_view line; TextLines_Next(content, pos, line);) lines.emplace_back(line);
  return lines;
}
