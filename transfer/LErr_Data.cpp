/*
 * Lists and reads what a load leaves behind in a user's folder and prepares it for display and
 * printing. The user's folder comes from the first line of ENVIRON.DAT, falling back to the
 * program folder. The error lists are split into lines, two lines to a record. Dump files are read
 * through DumpFilter, which keeps its line state across Feed calls until Finish closes the last
 * line. Print layout gives the line step, and Pager uses it to turn printed lines into page
 * numbers and y positions.
 */
#include "transfer/LErr_Data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "link/EnvNew_Unit.h"
#include "link/SettingsText.h"
#include "platform/Cp932.h"
#include "platform/FileSys.h"
#include "shell/CommonStr_Unit.h"
#include "shell/Global_Unit.h"
#include "shell/Language_Unit.h"
#include "shell/TextLines.h"
#include "transfer/FSel_Data.h"

namespace lerr {

namespace {

// Index k pairs each file with LErrKindName[k] in ErrRows.
constexpr std::string_view kErrFiles[2] = {"CONTROL.ERR", "OTHER.ERR"};

}  // namespace

// ---- Folder ----

std::string EnvFolder() {
  // The user is the second comma-separated field of the first line; the program folder is returned
  // when the file is missing, unreadable or has no such field.
  std::string path = fsys::Resolve(ProgramDir, "ENVIRON.DAT");
  std::string content;
  if (!fsys::FileExists(path) || !fsys::ReadFile(path, content)) return ProgramDir;
  std::vector<std::string> fields;
  Common_SplitComma(fields, settings::FirstLine(content));
  if (fields.size() < 2 || fields[1].empty()) return ProgramDir;
  return fsys::WithSlash(Env_UserInfFolder(fields[1]));
}

std::string UserName(const std::string& folder) {
  std::string name;
  if (!UsrFile_Read(folder, name)) return {};
  return name;
}

std::string FolderCaption(const std::string& folder) {
  // Drops one trailing slash but leaves a lone "/" as it is.
  if (folder.size() > 1 && folder.back() == '/') return folder.substr(0, folder.size() - 1);
  return folder;
}

// ---- Dump text ----

void DumpFilter::Feed(std::string_view bytes) {
  // Only CR LF ends a line: a lone LF is dropped, and a lone CR is forgotten at the next kept
  // byte. A byte that Kept refuses leaves a pending CR pending, so CR, dropped byte, LF still ends
  // the line.
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\r') {
      cr_ = true;
    } else if (b == '\n') {
      if (cr_) {
        lines_.push_back(std::move(line_));
        line_.clear();
        cr_ = false;
      }
    } else if (Kept(b)) {
      line_.push_back(ch);
      cr_ = false;
    }
  }
}

std::vector<std::string> DumpFilter::Finish() {
  // The open line is always added, so empty input gives one empty line and input ending in CR LF
  // gives a final empty line.
  lines_.push_back(std::move(line_));
  line_.clear();
  cr_ = false;
  return std::move(lines_);
}

std::vector<std::string> FilterDump(std::string_view bytes) {
  DumpFilter f;
  f.Feed(bytes);
  return f.Finish();
}

int ReadDump(const std::string& path, std::vector<std::string>& lines, const std::function<void()>& between) {
  lines.clear();
  // Non-blocking, so that a pipe put in the file's place cannot hang the
  // form; only a regular file is read as a dump.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kMsgDumpOpen;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
    ::close(fd);
    return kMsgDumpOpen;
  }
  DumpFilter filter;
  char buf[4096];
  for (;;) {
    // The filter keeps its state between reads, so a CR LF split across two 4096-byte blocks still
    // ends the line.
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A folder opens but cannot be read, like any read error.
      ::close(fd);
      return kMsgDumpRead;
    }
    if (n == 0) break;
    filter.Feed(std::string_view(buf, static_cast<size_t>(n)));
    // Called after each block that was read, not after the end-of-file read.
    if (between) between();
  }
  ::close(fd);
  lines = filter.Finish();
  return 0;
}

// ---- Error lists ----

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> out = TextLines_Split(text);
  // The text area holds a line after the last line end too: the record
  // count drops it again.
  if (text.empty() || TextLines_DropFinalEnd(text).size() < text.size()) out.emplace_back();
  return out;
}

int RecordCount(const std::vector<std::string>& lines) {
  size_t n = lines.size();
  // For example, five lines whose last is empty count as four, which is two records.
  if (n > 0 && lines.back().empty()) --n;
  return static_cast<int>(n / 2);
}

int ReadErrList(const std::string& folder, const std::string& fileName, std::vector<std::string>& lines) {
  lines.clear();
  const std::string path = fsys::Resolve(fsys::WithSlash(folder), fileName);
  struct stat st {};
  // 1 means nothing stands at the path, and 2 means something stands there but could not be read
  // as a file.
  if (::lstat(path.c_str(), &st) != 0) return 1;
  std::string content;
  if (!fsys::FileExists(path) || !fsys::ReadFile(path, content)) return 2;
  lines = SplitLines(content);
  return 0;
}

std::vector<Row> ErrRows(const std::string& folder) {
  std::vector<Row> rows;
  const std::string dir = fsys::WithSlash(folder);
  for (size_t k = 0; k < 2; ++k) {
    const std::string path = fsys::Resolve(dir, kErrFiles[k]);
    if (!fsys::FileExists(path)) continue;
    std::string d, name;
    fsys::SplitPath(path, d, name);
    rows.push_back({std::string(LErrKindName[k]), name});
  }
  return rows;
}

// ---- Dump list ----

std::string DumpStem(std::string_view fileNameOnDisk) {
  // Drops the last four characters, the ".DMP" of the listing pattern, so "A.DMP" gives "A" and
  // shorter names give an empty stem.
  if (fileNameOnDisk.size() < 5) return {};
  std::string_view base = fileNameOnDisk.substr(0, fileNameOnDisk.size() - 4);
  // Not UTF-8: CP932 already, as unpacked from a Windows archive.
  if (!cp932::IsUtf8(base)) return std::string(base);
  if (auto c = cp932::FromUtf8(base)) return *c;
  // A name with no CP932 form is shown as far as it has one; the row keeps
  // the real name beside it.
  std::string s;
  // Each non-ASCII byte becomes one '?'.
  for (char ch : base) s += static_cast<unsigned char>(ch) < 0x80 ? ch : '?';
  return s;
}

std::string DumpRowText(std::string_view fitted, std::string_view date, std::string_view time,
                        std::string_view stem) {
  std::string s;
  s.append(fitted).append("\t").append(date).append("\t").append(time).append("\t\t").append(stem);
  return s;
}

bool DumpRows(const std::string& folder, const std::function<std::string(std::string_view)>& fit,
              std::vector<Row>& rows) {
  rows.clear();
  const std::string dir = fsys::WithSlash(folder);
  std::vector<fsys::DirEntry> list;
  if (!fsys::ListDir(dir, "*.DMP", list)) return false;
  for (const fsys::DirEntry& e : list) {
    // The cap is applied in listing order, before sorting.
    if (static_cast<int>(rows.size()) >= kMaxDumpFiles) break;
    // A folder or a device named like a dump is no dump.
    if (e.isDir || !fsys::FileExists(dir + e.name)) continue;
    std::string stem = DumpStem(e.name);
    std::string date, time;
    FileDate_Get(dir + e.name, date, time);
    rows.push_back({DumpRowText(fit ? fit(stem) : stem, date, time, stem), e.name});
  }
  // Rows are ordered case-insensitively by their text, which begins with the fitted stem, and
  // equal rows keep their listing order.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return fsys::LessNoCase(a.text, b.text);
  });
  return true;
}

int DeleteDump(const std::string& folder, const std::string& fileName) {
  const std::string path = fsys::WithSlash(folder) + fileName;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return kMsgDeleteFailed;
  // lstat makes a link count as itself, so the link is removed and its target is left in place.
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return kMsgDeleteFailed;
  if (::unlink(path.c_str()) != 0) return kMsgDeleteFailed;
  return 0;
}

// ---- Printing ----

PageLayout Layout(int pageHeight, int fontHeight) {
  PageLayout l;
  if (pageHeight <= 0) return l;
  // For example, pageHeight 760 and fontHeight 15 give b 20, step 38 and 20 lines per page.
  int b = std::max(1, pageHeight / (8 + 30));
  l.step = std::max({1, pageHeight / b, fontHeight});
  l.linesPerPage = std::max(1, pageHeight / l.step);
  return l;
}

std::string PageHead(std::string_view title, int page) {
  return std::string(kIndent, ' ') + std::string(title) + "  (PAGE. " + std::to_string(page) + ")";
}

std::string PrintedLine(std::string_view line) { return std::string(kIndent, ' ') + std::string(line); }

// Six lines of each page are not used for text, so 20 layout lines leave 14.
int Pager::TextLinesPerPage() const { return std::max(1, l_.linesPerPage - 6); }

bool Pager::NeedsNewPage() const { return counter_ - 3 >= TextLinesPerPage(); }

int Pager::Next() {
  // The counter restarts at 3 on a new page, so the first text line of each page lands at y = 4 ×
  // step.
  if (NeedsNewPage()) {
    ++page_;
    counter_ = 3;
  }
  int y = (counter_ + 1) * l_.step;
  ++counter_;
  return y;
}

int PageCount(PageLayout layout, int lines) {
  Pager p(layout);
  const int per = p.TextLinesPerPage();
  // No lines still prints one page, and 30 lines at 14 per page give 3.
  if (lines <= 0) return 1;
  return (lines + per - 1) / per;
}

}  // namespace lerr
