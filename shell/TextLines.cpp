#include "shell/TextLines.h"

#include "platform/FileSys.h"

namespace {

bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

}  // namespace

std::string_view TextLines_First(std::string_view content) {
  // A file written with CR alone (an old Mac editor) would otherwise read
  // as one line: its sections could not be found, and a writer would add
  // them a second time.
  return content.substr(0, content.find_first_of("\r\n"));
}

std::string_view TextLines_At(std::string_view content, size_t& pos) {
  std::string_view line = TextLines_First(content.substr(pos));
  pos += line.size();
  if (pos < content.size()) {
    const char end = content[pos++];
    if (end == '\r' && pos < content.size() && content[pos] == '\n') ++pos;
  }
  return line;
}

std::vector<std::string> TextLines_Split(std::string_view content) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < content.size();) lines.emplace_back(TextLines_At(content, pos));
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
