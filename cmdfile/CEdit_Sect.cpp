/*
 * Helpers for a command-file editor that cuts a file into sections by the menu names of the loaded
 * control table, puts them back together, and checks lines against that table. A ComSectTable's
 * first record is "ALL", which holds the lines before the first header that names a known menu.
 * Each later record holds one such header and the lines under it, each ending in CRLF. The check
 * functions clear the checker's menu state first and then select menus as headers are met, so a
 * check never depends on an earlier one.
 */
#include "cmdfile/CEdit_Sect.h"

#include "shell/SectHeader.h"
#include "shell/TextLines.h"
#include "transfer/Control_Unit.h"

namespace {
const std::string kCrLf = "\r\n";

bool EndsWithCrLf(std::string_view s) { return s.size() >= 2 && s.substr(s.size() - 2) == kCrLf; }

std::string WithoutFinalCrLf(std::string s) {
  if (EndsWithCrLf(s)) s.resize(s.size() - 2);
  return s;
}

// An empty line or one starting with '!' is skipped by every check.
bool IsSkipped(const std::string& t) { return t.empty() || t[0] == '!'; }
}  // namespace

std::vector<std::string> ComMenu_Names() {
  std::vector<std::string> out;
  // Bounded by both the count and the slot count, and empty slots are skipped.
  for (int i = 0; i < Ctl_MenuCount && i < Ctl_MenuSlots; ++i)
    if (Ctl_MenuTbl[i]) out.push_back(Ctl_MenuTbl[i]->Name);
  return out;
}

std::string ComText_Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
  return std::string(s.substr(b, e - b));
}

std::vector<std::string> ComText_Lines(std::string_view text) {
  std::vector<std::string> out = TextLines_Split(text);
  // The splitter counts no line after the last line end; the widget shows
  // one, and an empty text is one empty line.
  if (text.empty() || text.back() == '\n' || text.back() == '\r') out.emplace_back();
  return out;
}

std::string ComText_Join(const std::vector<std::string>& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) {
    // CRLF goes between the lines but not after the last one. For example, ["A", ""] joins to
    // "A\r\n", which ComText_Lines splits back into the same two lines.
    if (i) s += kCrLf;
    s += lines[i];
  }
  return s;
}

std::string ComHeader_Menu(std::string_view line, const std::vector<std::string>& menus) {
  std::string_view name;
  // A header whose name is not in menus returns empty, so the caller keeps it as an ordinary body
  // line.
  if (!Sect_HeaderName(line, name)) return {};
  for (const std::string& m : menus)
    if (m == name) return m;
  return {};
}

void ComFile_Split(const std::vector<std::string>& lines, const std::vector<std::string>& menus,
                   ComSectTable& t) {
  // The table is rebuilt from scratch, starting with an empty ALL record.
  t.rec.assign(1, ComSection{"ALL", {}, {}});
  std::string collector;
  for (const std::string& line : lines) {
    std::string menu = ComHeader_Menu(line, menus);
    if (!menu.empty()) {
      // A known header closes the previous record's body. For example, with menus {"M10"}, the
      // lines ["!x", "/M10/", "A"] give an ALL body of "!x\r\n" and an M10 record with the header
      // "/M10/\r\n" and the body "A\r\n".
      t.rec.back().body = std::move(collector);
      collector.clear();
      t.rec.push_back(ComSection{menu, line + kCrLf, {}});
    } else {
      collector += line + kCrLf;
    }
  }
  t.rec.back().body = std::move(collector);
}

std::string ComSect_AllText(const ComSectTable& t) {
  std::string s;
  for (size_t i = 0; i < t.rec.size(); ++i) {
    const ComSection& r = t.rec[i];
    // Empty records after the first are dropped, and each record loses its final CRLF, which is
    // put back only between records. An empty ALL record still starts the text, so the next record
    // begins after a leading empty line.
    if (i > 0 && r.header.empty() && r.body.empty()) continue;
    if (i > 0) s += kCrLf;
    s += WithoutFinalCrLf(r.header + r.body);
  }
  return s;
}

int ComSect_AllLineOf(const ComSectTable& t, int fileLine) {
  const ComSection& r0 = t.rec[0];
  return r0.header.empty() && r0.body.empty() ? fileLine + 1 : fileLine;
}

int ComSect_Find(ComSectTable& t, std::string_view name) {
  // The search starts at 1, so "ALL" is never matched here. An unknown name gets a new empty
  // record at the end.
  for (size_t i = 1; i < t.rec.size(); ++i)
    if (t.rec[i].name == name) return static_cast<int>(i);
  t.rec.push_back(ComSection{std::string(name), {}, {}});
  return t.Count();
}

void ComSect_Store(ComSectTable& t, std::string_view name, std::string_view text,
                   const std::vector<std::string>& menus) {
  if (name == "ALL") {
    // An empty text is a file without lines, not one empty line.
    ComFile_Split(text.empty() ? std::vector<std::string>() : ComText_Lines(text), menus, t);
    return;
  }
  ComSection& r = t.rec[ComSect_Find(t, name)];
  r.body.assign(text);
  // An empty text leaves the section empty; any other, however short, is
  // whole lines, so that it never glues onto the next header.
  if (text.empty()) return;
  if (!EndsWithCrLf(r.body)) r.body += kCrLf;
  // A new section gets its header from its name. For example, "M10" gives "/M10/\r\n".
  if (r.header.empty()) r.header = "/" + std::string(name) + "/" + kCrLf;
}

std::vector<std::string> ComFile_Lines(const ComSectTable& t) {
  std::string all;
  for (const ComSection& r : t.rec) all += r.header + r.body;
  // Every record ends in a line end: nothing after the last one is a line.
  return TextLines_Split(all);
}

const char* ComCheck_Message(int code) {
  // Code 50 has its own message, and codes the control table has no message for fall back to
  // "9512".
  if (code == 50) return "9513";
  const char* m = Ctl_LineErrorMessage(code);
  return m ? m : "9512";
}

int ComLine_Check(Ctl_Checker& chk, const std::vector<std::optional<std::string>>& lines, int lineNo,
                  std::string_view section, const std::vector<std::string>& menus) {
  // A line number out of range counts as no fault.
  if (lineNo < 0 || lineNo >= static_cast<int>(lines.size())) return 0;
  // A line with no value is reported as ComCheck_NoCp932 before any trimming.
  if (!lines[lineNo]) return ComCheck_NoCp932;
  std::string t = ComText_Trim(*lines[lineNo]);
  if (IsSkipped(t)) return 0;
  Ctl_Menu_Clear(chk);
  const bool whole = section.empty() || section == "ALL";
  // In the whole file, a header selects its menu. Inside one section, a header is refused.
  if (Sect_IsHeader(t)) return whole ? Ctl_Menu_Select(chk, t) : ComCheck_HeaderInSection;
  std::string name(section);
  if (whole) {
    // The nearest header above; one that names no section leaves the line
    // without a menu, as at load.
    int i = lineNo - 1;
    while (i >= 0 && !(lines[i] && Sect_IsHeader(*lines[i]))) --i;
    std::string_view found;
    if (i < 0 || !Sect_HeaderName(*lines[i], found)) return 3;
    name.assign(found);
  }
  bool known = false;
  for (const std::string& m : menus) known = known || m == name;
  // A name missing from menus, or one the checker will not select, gives 3, as does a missing
  // header above.
  if (!known) return 3;
  if (Ctl_Menu_Select(chk, "/" + name + "/") != 0) return 3;
  return Ctl_Line_Check(chk, t, 1);
}

int ComMemo_Check(Ctl_Checker& chk, const std::vector<std::optional<std::string>>& lines,
                  std::string_view section, int& faultLine) {
  faultLine = 0;
  Ctl_Menu_Clear(chk);
  const bool whole = section.empty() || section == "ALL";
  // Inside one section, its menu is selected once before the loop, and the result of that
  // selection is not checked.
  if (!whole) Ctl_Menu_Select(chk, "/" + std::string(section) + "/");
  for (size_t i = 0; i < lines.size(); ++i) {
    int r = 0;
    if (!lines[i]) {
      r = ComCheck_NoCp932;
    } else {
      std::string t = ComText_Trim(*lines[i]);
      if (IsSkipped(t)) continue;
      if (Sect_IsHeader(t)) r = whole ? Ctl_Menu_Select(chk, t) : ComCheck_HeaderInSection;
      else r = Ctl_Line_Check(chk, t, 0);
    }
    if (r != 0) {
      // faultLine is the 0-based index of the first fault. It is also 0 when nothing is wrong, so
      // only the return value tells the two apart.
      faultLine = static_cast<int>(i);
      return r;
    }
  }
  return 0;
}

int ComFile_Check(Ctl_Checker& chk, const std::vector<std::string>& lines, int& faultLine) {
  faultLine = 0;
  Ctl_Menu_Clear(chk);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string t = ComText_Trim(lines[i]);
    if (IsSkipped(t)) continue;
    // The same walk as ComMemo_Check over a whole file of plain strings, where every header
    // selects its menu.
    int r = Sect_IsHeader(t) ? Ctl_Menu_Select(chk, t) : Ctl_Line_Check(chk, t, 0);
    if (r != 0) {
      faultLine = static_cast<int>(i);
      return r;
    }
  }
  return 0;
}

int ComMark_Top(int line, int top) {
  if (line < top) return line;
  if (line - top > 20) return line - 20;
  return top;
}
