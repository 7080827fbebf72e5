#include "shell/TextLines.h"

#include "platform/FileSys.h"

namespace {

bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

// Whether the byte before the CR just read is a CR too: the read before
// ended at that CR alone, having found its run without an LF, so this CR
// ends a line alone as well. false when the file cannot be positioned.
bool FollowsCr(std::FILE* f) {
  const long after = std::ftell(f);
  if (after < 2 || std::fseek(f, after - 2, SEEK_SET) != 0) return false;
  const int before = std::getc(f);
  return std::fseek(f, after, SEEK_SET) == 0 && before == '\r';
}

// After a CR that ends a line: takes the CRs of its run and their LF when
// the run ends in one; else only that CR, and the next read starts at the
// next CR of the run (each a line end of its own). lineStart: the CR was
// the first byte of this read.
void SkipCrRun(std::FILE* f, bool lineStart) {
  if (lineStart && FollowsCr(f)) return;
  int next;
  long crs = 0;
  while ((next = std::getc(f)) == '\r') ++crs;
  if (next == '\n') return;
  if (crs == 0) {
    if (next != EOF) std::ungetc(next, f);
    return;
  }
  const long back = crs + (next != EOF ? 1 : 0), now = std::ftell(f);
  if (now >= back && std::fseek(f, now - back, SEEK_SET) == 0) return;
  // A stream that cannot be positioned: the run ends one line.
  if (next != EOF) std::ungetc(next, f);
}

}  // namespace

std::vector<std::string> TextLines_Split(std::string_view content) {
  std::vector<std::string> lines;
  size_t pos = 0;
  for (std::string_view line; TextLines_Next(content, pos, line);) lines.emplace_back(line);
  return lines;
}

std::string_view TextLines_DropFinalEnd(std::string_view content) {
  if (content.empty() || !IsLineEnd(content.back())) return content;
  const bool lf = content.back() == '\n';
  content.remove_suffix(1);
  if (lf)
    while (!content.empty() && content.back() == '\r') content.remove_suffix(1);
  return content;
}

bool TextLines_Read(std::FILE* f, std::string& line, size_t maxBytes) {
  line.clear();
  bool any = false;
  for (;;) {
    int c = std::getc(f);
    if (c == EOF) break;
    if (IsLineEnd(c)) {
      if (c == '\r') SkipCrRun(f, !any);
      any = true;
      break;
    }
    if (line.size() >= maxBytes) {
      // The rest of a long line is the next read's.
      std::ungetc(c, f);
      break;
    }
    any = true;
    line += static_cast<char>(c);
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
