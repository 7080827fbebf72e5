#include "shell/TextLines.h"

#include "platform/FileSys.h"

namespace {

bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

}  // namespace

std::vector<std::string> TextLines_Split(std::string_view content) {
  std::vector<std::string> lines;
  size_t pos = 0;
  for (std::string_view line; TextLines_Next(content, pos, line);) lines.emplace_back(line);
  return lines;
}

std::string_view TextLines_DropFinalEnd(std::string_view content) {
  if (content.size() >= 2 && content.substr(content.size() - 2) == "\r\n") return content.substr(0, content.size() - 2);
  if (!content.empty() && IsLineEnd(content.back())) content.remove_suffix(1);
  return content;
}

bool TextLines_Read(std::FILE* f, std::string& line, size_t maxBytes) {
  line.clear();
  bool any = false;
  while (line.size() < maxBytes) {
    int c = std::getc(f);
    if (c == EOF) break;
    any = true;
    if (!IsLineEnd(c)) {
      line += static_cast<char>(c);
      continue;
    }
    if (c == '\r') {
      // CR LF is one line end; what follows a CR alone starts the next line.
      int next = std::getc(f);
      if (next != '\n' && next != EOF) std::ungetc(next, f);
    }
    break;
  }
  return any && !std::ferror(f);
}

bool TextLines_ReadFirst(const std::string& path, size_t maxBytes, std::string& line) {
  line.clear();
  std::FILE* f = fsys::OpenRegularStream(path);
  if (!f) return false;
  TextLines_Read(f, line, maxBytes);  // an empty file is an empty line
  bool ok = !std::ferror(f);
  if (std::fclose(f) != 0) ok = false;
  if (!ok) line.clear();
  return ok;
}
