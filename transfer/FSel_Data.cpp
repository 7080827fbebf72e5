/*
 * Gathers what the file-selection form shows and returns the files the user picks. FSel_Read runs
 * the steps in order: Environ_Read sets the control-file name and the data folder, which every
 * later scan needs. PartList_Read then fills d.parts and PartFileName, and PartFile_Scan relies on
 * the two having matching indexes. DataFile_Scan and CmdFile_Scan test the folder's files, and
 * FSel_BuildRows, FSel_SaveItems and FSel_LoadFile read the result. d.type must point at the
 * FSel_Type of the system type before any scan or row builder runs. Results are 0 or a message
 * number.
 */
#include "transfer/FSel_Data.h"

#include <sys/stat.h>

#include <ctime>
#include <exception>

#include "link/EnvNew_Unit.h"
#include "platform/Cp932.h"
#include "platform/FileSys.h"
#include "shell/CommonStr_Unit.h"
#include "shell/Language_Unit.h"
#include "shell/TextLines.h"

namespace {

// The two fixed type descriptions; FSel_TypeOf gives kType1 for system type 1 and kType0 for any
// other value.
const FSel_Type kType0{0,
                       8,
                       4,
                       5,
                       {0, 1, 2, 3, 4, 6},
                       4,
                       {"7010", "7011", "7012", "7013", "7014", "7018"},
                       {0, 1, 2, 3},
                       {6, 7},
                       {0, 1, 3},
                       {0, 1, 2, 3, 5},
                       true,
                       DataKindNames};
const FSel_Type kType1{1,
                       9,
                       6,
                       7,
                       {0, 1, 2, 3, 4, 5, 6},
                       6,
                       {"7010", "7011", "7017", "7012", "7018", "7013", "7014"},
                       {0, 1, 2, 3, 4, 5},
                       {8},
                       {0, 1, 2, 3},
                       {0, 1, 2, 3, 4, 5},
                       false,
                       DataKindNamesZNT};

// Blanks as the files' writers trim them: the space and every control byte.
std::string_view Trim(std::string_view s) {
  // A byte counts as blank when it is 0x20 or lower, so "\t ab \r" gives "ab"; bytes from 0x80 up
  // are never trimmed.
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
  return s.substr(b, e - b);
}

// A name as found in the folder; present when it is a regular file there.
bool Find(const std::string& folder, const std::string& name, std::string& found) {
  // An empty name is never found.
  if (name.empty()) return false;
  std::string path = fsys::Resolve(folder, name);
  std::string dir;
  // found takes the name part of the resolved path even when the file is absent; only the return
  // value says whether it exists.
  fsys::SplitPath(path, dir, found);
  return fsys::FileExists(path);
}

// The test of DataFile_Scan on one file.
void ScanOne(const std::string& folder, FSel_Entry& e, int operation) {
  // Cleared first so that an absent file never keeps the comment or date of an earlier scan.
  e.present = 0;
  e.comment.clear();
  e.date.clear();
  e.time.clear();
  std::string found;
  if (!Find(folder, e.fileName, found)) return;
  e.fileName = found;
  const std::string path = folder + found;
  bool ok = Comment_Read(path, e.comment);
  // For operation 1 a file whose first line cannot be read counts as absent; for other operations
  // any existing file is present.
  if (ok || operation != 1) {
    e.present = 1;
    FileDate_Get(path, e.date, e.time);
  }
}

std::string EntryRow(const FSel_Entry& e) {
  // An absent entry shows its name only; a present one has four tab-separated columns.
  if (!e.present) return e.name;
  return e.name + "\t" + e.comment + "\t" + e.date + "\t" + e.time;
}

}  // namespace

const FSel_Type& FSel_TypeOf(int systemType) { return systemType == 1 ? kType1 : kType0; }

FSel_Range FSel_RangeOf(const FSel_Type& t, int loadKind) {
  // Kind 0 gives {0, 3} on both types; on type 1, kinds 1 and 3 give {1, 4} and kind 2 gives {2,
  // 12}; on other types, kinds 1 and 2 give {1, 4}; any other kind gives a default range.
  if (loadKind == 0) return {0, 3};
  if (t.systemType == 1) {
    if (loadKind == 1 || loadKind == 3) return {1, 4};
    if (loadKind == 2) return {2, 12};
    return {};
  }
  if (loadKind == 1 || loadKind == 2) return {1, 4};
  return {};
}

bool FSel_RangeKeyOk(int length, char c) {
  if (c >= '0' && c <= '9') return true;
  // Digits pass at any length; "#" and "*" pass only when length is 4.
  return length == 4 && (c == '#' || c == '*');
}

int Environ_Read(FSel_Data& d) {
  std::string path = fsys::Resolve(ProgramDir, "ENVIRON.DAT");
  if (!fsys::FileExists(path)) return 9006;
  std::string content;
  if (!fsys::ReadFile(path, content)) return 9026;
  std::vector<std::string> pieces;
  Common_SplitComma(pieces, content);
  // Fewer than 17 comma fields is a faulty file, though only the first two are used here.
  if (pieces.size() < 17) return 9026;
  // Set before the folder test, so it stays set even when 9077 is returned.
  ControlFileName = pieces[0];
  // An empty field means the program folder. A folder that is named but
  // missing is said: silently listing (and saving into) the program
  // folder instead would put the dealer's files where he does not look.
  std::string folder = ProgramDir;
  if (!pieces[1].empty()) {
    folder = fsys::StoredPath(pieces[1], ProgramDir);
    if (!fsys::DirExists(folder)) return 9077;
  }
  // The slash matters because the scans join the folder and a name by plain concatenation.
  d.dataFolder = fsys::WithSlash(folder);
  UserInf_Read(d);
  return 0;
}

void UserInf_Read(FSel_Data& d) {
  d.userName.clear();
  // A failed read may leave part of a name; it is cleared so the form shows none.
  if (!UsrFile_Read(d.dataFolder, d.userName)) d.userName.clear();
}

// The parts are the block of "@" lines: lines before the first one are skipped, and the first
// other line after it ends the list. A lone "@" counts as an other line.
void PartList_Parse(std::string_view content, FSel_Data& d) {
  d.parts.clear();
  for (auto& p : PartFileName) p.clear();
  bool inBlock = false;
  for (const std::string& line : TextLines_Split(content)) {
    if (static_cast<int>(d.parts.size()) >= FSel_MaxParts) break;
    std::string_view t = Trim(line);
    if (t.size() <= 1 || t[0] != '@') {
      if (inBlock) break;
      continue;
    }
    inBlock = true;
    size_t semi = t.find(';');  // 0-based; the 1-based position is semi + 1
    // semi + 1 < 3 refuses "@;", whose name would be empty; a line with no ";" is skipped but
    // keeps the block open.
    if (semi == std::string_view::npos || semi + 1 < 3) continue;
    FSel_Entry part;
    // For "@Alpha ; ALP", semi is 6, so the name is "Alpha" and the file "ALP.DAT".
    part.name.assign(Trim(t.substr(1, semi - 1)));
    std::string_view file = Trim(t.substr(semi + 1));
    // An empty file part leaves fileName empty, so the later scan never finds that part.
    if (!file.empty()) part.fileName = cp932::ToUtf8(file) + ".DAT";
    // Stored at the same index as the part, which PartFile_Scan uses to restore each part's file
    // name.
    PartFileName[d.parts.size()] = part.fileName;
    d.parts.push_back(std::move(part));
  }
}

int PartList_Read(FSel_Data& d) {
  d.parts.clear();
  d.partPresentCount = 0;
  std::string path = fsys::StoredPath(ControlFileName, ProgramDir);
  // 9001 when no control file is named or it is missing; 9021 when it cannot be read or parsing
  // throws.
  if (ControlFileName.empty() || !fsys::FileExists(path)) return 9001;
  std::string content;
  if (!fsys::ReadFile(path, content)) return 9021;
  try {
    PartList_Parse(content, d);
  } catch (const std::exception&) {
    d.parts.clear();
    return 9021;
  }
  return 0;
}

bool Comment_Read(const std::string& path, std::string& comment) {
  comment.clear();
  // Only the first line is read: a large file (a data file of gigabytes,
  // or one without line ends) must not hold up the list.
  std::string first;
  if (!TextLines_ReadFirst(path, TextLines_FirstLineMax, first)) return false;
  std::string_view t = Trim(first);
  // "!note" gives "note"; a lone "!" gives no comment, yet the result is still true.
  if (t.size() > 1 && t[0] == '!') comment.assign(t.substr(1));
  return true;
}

void FileDate_Get(const std::string& path, std::string& date, std::string& time) {
  date.clear();
  time.clear();
  struct stat st {};
  // A failed stat or time conversion leaves both texts empty.
  if (::stat(path.c_str(), &st) != 0) return;
  std::tm tm{};
  time_t t = st.st_mtime;
  if (!localtime_r(&t, &tm)) return;
  char buf[32];
  // The modification time in local time, as year-month-day and hour:minute:second.
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  date = buf;
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  time = buf;
}

int DataFile_Scan(FSel_Data& d, int operation) {
  try {
    const FSel_Type& t = *d.type;
    d.kinds.resize(t.slotCount);
    for (int slot = 0; slot < t.slotCount; ++slot) {
      FSel_Entry& e = d.kinds[slot];
      e = FSel_Entry{};
      e.name.assign(t.kindNames[slot]);
      // The part and command slots keep only their name and stay absent; their rows come from the
      // part and command lists.
      if (slot == t.partSlot || slot == t.cmdSlot) continue;
      e.fileName = DataFileName[slot];
      ScanOne(d.dataFolder, e, operation);
    }
    return 0;
  } catch (const std::exception&) {
    return 9077;
  }
}

int PartFile_Scan(FSel_Data& d, int operation) {
  // Counted here because FSel_BuildRows shows the part heading only when this is above zero.
  d.partPresentCount = 0;
  try {
    for (size_t i = 0; i < d.parts.size(); ++i) {
      FSel_Entry& p = d.parts[i];
      p.fileName = PartFileName[i];
      ScanOne(d.dataFolder, p, operation);
      if (p.present) ++d.partPresentCount;
    }
    return 0;
  } catch (const std::exception&) {
    return 9077;
  }
}

int CmdFile_Scan(FSel_Data& d) {
  d.cmdFiles.clear();
  try {
    std::vector<fsys::DirEntry> list;
    if (!fsys::ListDir(d.dataFolder, "*.CMD", list)) return 9077;
    for (const fsys::DirEntry& e : list) {
      // Listing stops at FSel_MaxCmdFiles, in the order ListDir gives.
      if (static_cast<int>(d.cmdFiles.size()) >= FSel_MaxCmdFiles) break;
      // Only a file can be loaded; a folder of that name is passed over.
      if (e.isDir || !fsys::FileExists(d.dataFolder + e.name)) continue;
      FSel_CmdFile c;
      c.fileName = e.name;
      FileDate_Get(d.dataFolder + e.name, c.date, c.time);
      d.cmdFiles.push_back(std::move(c));
    }
    return 0;
  } catch (const std::exception&) {
    d.cmdFiles.clear();
    return 9077;
  }
}

int FSel_Read(FSel_Data& d, int operation) {
  if (int r = Environ_Read(d)) return r;
  // Cleared first, so operations other than 0 and 1 end with no parts and only operation 1 has
  // command files.
  d.parts.clear();
  d.partPresentCount = 0;
  d.cmdFiles.clear();
  if (operation == 0 || operation == 1) {
    if (int r = PartList_Read(d)) return r;
    if (int r = PartFile_Scan(d, operation)) return r;
  }
  if (int r = DataFile_Scan(d, operation)) return r;
  if (operation == 1)
    if (int r = CmdFile_Scan(d)) return r;
  return 0;
}

std::string FSel_CmdFileTitle(std::string_view fileNameOnDisk) {
  // The last four bytes (the ".CMD") are dropped; a name shorter than four gives an empty title.
  std::string_view base = fileNameOnDisk.size() >= 4 ? fileNameOnDisk.substr(0, fileNameOnDisk.size() - 4) : "";
  // A name with no CP932 form is shown as far as it has one; the row keeps
  // the real name beside it. A name that is not UTF-8 is CP932 already.
  std::string s;
  if (!cp932::IsUtf8(base)) {
    s = std::string(base);
  } else if (auto c = cp932::FromUtf8(base)) {
    s = *c;
  } else {
    // Each non-ASCII byte becomes "?", so one multi-byte character shows as several.
    for (char ch : base) s += (static_cast<unsigned char>(ch) < 0x80) ? ch : '?';
  }
  // A title over 30 bytes is cut by cp932::Cut to 30 and marked with "..".
  if (s.size() > 30) return cp932::Cut(s, 30) + "..";
  return s;
}

FSel_Lists FSel_BuildRows(const FSel_Data& d, int operation) {
  const FSel_Type& t = *d.type;
  FSel_Lists out;
  auto kindRow = [&](int slot, int kind) {
    // A slot beyond the scanned kinds gives no row; each row carries its text and the number
    // passed back on choice.
    if (slot < static_cast<int>(d.kinds.size())) out.kindRows.push_back({EntryRow(d.kinds[slot]), kind});
  };
  if (operation == 0) {
    // For saving every save slot and every part is listed, present or not.
    for (int slot : t.saveSlots) kindRow(slot, slot);
    for (size_t i = 0; i < d.parts.size(); ++i) out.partRows.push_back({EntryRow(d.parts[i]), static_cast<int>(i)});
  } else if (operation == 1) {
    for (int slot : t.loadBefore)
      if (slot < static_cast<int>(d.kinds.size()) && d.kinds[slot].present) kindRow(slot, slot);
    if (d.partPresentCount > 0) {
      out.kindRows.push_back({std::string(t.kindNames[t.partSlot]), t.partSlot});
      for (size_t i = 0; i < d.parts.size(); ++i)
        if (d.parts[i].present) out.partRows.push_back({EntryRow(d.parts[i]), static_cast<int>(i)});
    }
    if (!d.cmdFiles.empty()) {
      out.kindRows.push_back({std::string(t.kindNames[t.cmdSlot]), t.cmdSlot});
      for (size_t i = 0; i < d.cmdFiles.size(); ++i) {
        const FSel_CmdFile& c = d.cmdFiles[i];
        out.cmdRows.push_back({FSel_CmdFileTitle(c.fileName) + "\t" + c.date + "\t" + c.time, static_cast<int>(i)});
      }
    }
    for (int slot : t.loadAfter)
      if (slot < static_cast<int>(d.kinds.size()) && d.kinds[slot].present) kindRow(slot, slot);
  } else {
    // For any other operation there is one row per speed-dial mode, its row number used as the
    // slot.
    for (int row = 0; row < static_cast<int>(t.speedDialModes.size()); ++row) kindRow(row, row);
  }
  return out;
}

int FSel_RangeCheck(std::string_view from, std::string_view to) {
  std::string_view f = Trim(from), t = Trim(to);
  if (f.empty() && t.empty()) return 9514;
  // The bounds are compared as typed, byte by byte.
  if (!f.empty() && !t.empty() && from.compare(to) > 0) return 9514;
  return 0;
}

std::string FSel_FreeSpaceText(bool known, uint64_t bytes) {
  // An unknown free space shows as "0 bytes".
  return Common_GroupDigits(std::to_string(known ? bytes : 0)) + " bytes";
}

std::string FSel_FreeSpaceText(const std::string& folder) {
  uint64_t bytes = 0;
  bool known = fsys::FreeSpace(folder, bytes);
  return FSel_FreeSpaceText(known, bytes);
}

std::vector<SaveChoice> FSel_SaveItems(const FSel_Data& d, int row, const std::vector<int>& selectedParts,
                                       bool& anyPresent) {
  const FSel_Type& t = *d.type;
  std::vector<SaveChoice> out;
  anyPresent = false;
  if (row < 0 || row >= static_cast<int>(t.saveSlots.size())) return out;
  if (row == t.partSaveRow) {
    for (int i : selectedParts) {
      if (i < 0 || i >= static_cast<int>(d.parts.size())) continue;
      const FSel_Entry& p = d.parts[i];
      if (p.present) anyPresent = true;
      // Each valid selected part gives one choice, coded by its index: part 0 is "A", part 2 is
      // "C".
      out.push_back({p.fileName, static_cast<char>('A' + i), p.name});
    }
    return out;
  }
  const int slot = t.saveSlots[row];
  const FSel_Entry& e = d.kinds[slot];
  anyPresent = e.present != 0;
  // A slot beyond DataKindCode gets code '\0'.
  const char code = slot < static_cast<int>(DataKindCode.size()) ? DataKindCode[slot] : '\0';
  out.push_back({e.fileName.empty() ? DataFileName[slot] : e.fileName, code, e.name});
  return out;
}

std::string FSel_LoadFile(const FSel_Data& d, int kind, int sub) {
  const FSel_Type& t = *d.type;
  if (kind == t.partSlot) {
    int n = 0;
    for (const FSel_Entry& p : d.parts) {
      if (!p.present) continue;
      // sub counts present parts only: sub 1 is the second part that exists.
      if (n++ == sub) return p.fileName;
    }
    return {};
  }
  if (kind == t.cmdSlot) {
    if (sub < 0 || sub >= static_cast<int>(d.cmdFiles.size())) return {};
    return d.cmdFiles[sub].fileName;
  }
  if (kind < 0 || kind >= static_cast<int>(d.kinds.size())) return {};
  const FSel_Entry& e = d.kinds[kind];
  // Other kinds are slot numbers; an empty name falls back to the kind's default file name.
  return e.fileName.empty() ? DataFileName[kind] : e.fileName;
}
