// What the data-kind selection reads and lists: ENVIRON.DAT and the part
// lines of the control file (damaged files included), the comments of the
// data files, the rows of every mode for both system types, the range check
// and the free-space text, and the choice handed to the next form.
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>

#include "platform/FileSys.h"
#include "shell/Global_Unit.h"
#include "shell/Language_Unit.h"
#include "shell/TextLines.h"
#include "tests/support/TempDir.h"
#include "transfer/FSel_Data.h"

namespace {

// Builds one ENVIRON.DAT line: the control file name, the folder, then ",x" fillers up to pieces
// comma-separated fields, ending in CRLF. For example, pieces = 16 adds 14 fillers. The rows below
// expect 16 fields to be refused and 17 to be accepted.
std::string Env(const std::string& control, const std::string& folder, int pieces = 22) {
  std::string s = control + "," + folder;
  for (int i = 2; i < pieces; ++i) s += ",x";
  return s + "\r\n";
}

// Bytes this process has read so far, as the kernel counts them.
long long BytesRead() {
  // The file is read as whitespace-separated key and number pairs until the key "rchar:" is found.
  // The result is -1 when the file cannot be opened or the key never appears, so callers must
  // check for a negative value.
  std::ifstream io("/proc/self/io");
  std::string key;
  long long n = -1;
  while (io >> key >> n)
    if (key == "rchar:") return n;
  return -1;
}

// Takes each row's text up to its first tab. A row without a tab yields its whole text, because
// find gives npos and substr(0, npos) keeps everything.
std::vector<std::string> FirstColumns(const std::vector<FSel_Row>& rows) {
  std::vector<std::string> out;
  for (const FSel_Row& r : rows) out.push_back(r.text.substr(0, r.text.find('\t')));
  return out;
}

// Collects the kind of each row, in list order, so a whole list can be compared at once.
std::vector<int> Kinds(const std::vector<FSel_Row>& rows) {
  std::vector<int> out;
  for (const FSel_Row& r : rows) out.push_back(r.kind);
  return out;
}

// System type 1 takes its name from DataKindNamesZNT and every other type from DataKindNames, by
// slot.
std::string Name(int type, int slot) {
  return std::string(type == 1 ? DataKindNamesZNT[slot] : DataKindNames[slot]);
}

class SelectionData : public ::testing::Test {
 protected:
  // Pointing ProgramDir at the temporary folder makes relative folder names resolve inside it.
  // Forcing UTC, and calling tzset so the new TZ takes effect, keeps the formatted file times
  // stable.
  void SetUp() override {
    ProgramDir = dir.path();
    setenv("TZ", "UTC", 1);
    tzset();
  }
  // Sets both the access and modification times to t. A failing ASSERT here returns only from this
  // helper, not from the calling test.
  void SetMtime(const std::string& name, time_t t) {
    struct timeval tv[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimes((dir.path() + name).c_str(), tv), 0);
  }
  // Paths are built as dir.path() + name throughout, so path() is expected to end in a separator.
  TempDir dir;
};

TEST_F(SelectionData, EnvironReadResultsAndFolder) {
  FSel_Data d(0);
  // With no ENVIRON.DAT written yet, the read fails with 9006.
  EXPECT_EQ(Environ_Read(d), 9006);
  struct Row {
    std::string content;
    int result;
    std::string folder;  // expected data folder ("" when the result is not 0)
  } rows[] = {
      {Env("/c.dat", dir.path() + "data", 16), 9026, ""},
      {"", 9026, ""},
      {std::string("\x00\xff\x81,", 4), 9026, ""},
      {Env("/c.dat", dir.path() + "data", 17), 0, dir.path() + "data/"},
      {Env("/c.dat", dir.path() + "data/"), 0, dir.path() + "data/"},
      // A named folder that is missing is said, never the program folder.
      {Env("/c.dat", dir.path() + "nothere"), 9077, ""},
      {Env("/c.dat", ""), 0, dir.path()},
      {Env("/c.dat", "data"), 0, dir.path() + "data/"},
      {Env("/c.dat", "/"), 0, "/"},
      // One line cut at every comma, line ends or not: 17 pieces over two lines.
      {"/c.dat," + dir.path() + "data,a,b,c,d,e,f\r\ng,h,i,j,k,l,m,n,o,p", 0, dir.path() + "data/"},
  };
  // Only rows whose folder resolves to data/ should pick up this first line as the user name.
  dir.Write("data/USER.INF", Sjis("山田") + "\r\nsecond\r\n");
  for (const Row& r : rows) {
    dir.Write("ENVIRON.DAT", r.content);
    // Stale values are planted before each read, so a read that leaves them untouched shows up as
    // a mismatch.
    ControlFileName = "unchanged";
    d.userName = "stale";
    EXPECT_EQ(Environ_Read(d), r.result) << r.content;
    // Failed reads are checked only for their result code.
    if (r.result != 0) continue;
    EXPECT_EQ(ControlFileName, "/c.dat");
    EXPECT_EQ(d.dataFolder, r.folder) << r.content;
    // Rows without a USER.INF in their folder expect an empty name, so the stale "stale" value
    // must be cleared.
    EXPECT_EQ(d.userName, r.folder == dir.path() + "data/" ? Sjis("山田") : "") << r.content;
  }
}

TEST_F(SelectionData, PartLinesAreTheFirstRunOfAtLines) {
  struct Row {
    std::string content;
    std::vector<std::string> names, files;
  } rows[] = {
      {"!head\r\n@ Keys ; M01 \r\n@Trunks;M20\r\n/M01/ITEM;\r\n@Late;M99\r\n", {"Keys", "Trunks"}, {"M01.DAT", "M20.DAT"}},
      // Lines before the first part line are skipped; a part line without a
      // usable ";" keeps the block open but gives no part.
      {"x\r\n\r\n@A;F1\r\n@;F2\r\n@noSemi\r\n@B;\r\n@C;F3\r\nend\r\n@D;F4", {"A", "B", "C"}, {"F1.DAT", "", "F3.DAT"}},
      // "@" alone is not a part line and ends the run.
      {"@A;F1\n@\n@B;F2\n", {"A"}, {"F1.DAT"}},
      {"@A;F1", {"A"}, {"F1.DAT"}},  // no line end
      {std::string("\xff\xfe\x00\x01@A;F1\r\n", 9), {}, {}},
      {"", {}, {}},
  };
  for (const Row& r : rows) {
    FSel_Data d(0);
    // Each part keeps the text after ";" with ".DAT" appended. An empty file part after ";" still
    // counts as a part, with an empty file name.
    PartList_Parse(r.content, d);
    std::vector<std::string> names, files;
    for (const FSel_Entry& p : d.parts) names.push_back(p.name), files.push_back(p.fileName);
    EXPECT_EQ(names, r.names) << r.content;
    EXPECT_EQ(files, r.files) << r.content;
    // The global PartFileName must mirror d.parts index by index.
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(PartFileName[i], files[i]);
  }
  std::string sixteen;
  for (int i = 0; i < 16; ++i) sixteen += "@P" + std::to_string(i) + ";F" + std::to_string(i) + "\r\n";
  FSel_Data d(0);
  // Sixteen part lines give only 15 parts: the sixteenth is dropped, and PartFileName[15] stays
  // empty.
  PartList_Parse(sixteen, d);
  ASSERT_EQ(d.parts.size(), 15u);
  EXPECT_EQ(d.parts[14].name, "P14");
  EXPECT_EQ(PartFileName[15], "");
}

TEST_F(SelectionData, ControlFileFailuresGiveTheirMessage) {
  FSel_Data d(0);
  ControlFileName = "";
  // An empty name, a missing file and a folder in the file's place each give 9001.
  EXPECT_EQ(PartList_Read(d), 9001);
  ControlFileName = dir.path() + "CONTROL.DAT";
  EXPECT_EQ(PartList_Read(d), 9001);
  dir.Write("CONTROL.DAT/x", "");  // a folder where the file should be
  EXPECT_EQ(PartList_Read(d), 9001);
  ControlFileName = dir.path() + "control.dat2";
  dir.Write("CONTROL.DAT2", "@A;B\r\n");  // found without regard to case
  // The lower-case name finds CONTROL.DAT2, so the lookup ignores case.
  EXPECT_EQ(PartList_Read(d), 0);
  ASSERT_EQ(d.parts.size(), 1u);
  // Through FSel_Read: the control file is read in save and load only.
  dir.Write("ENVIRON.DAT", Env(dir.path() + "none.dat", dir.path()));
  // ENVIRON.DAT names none.dat. Modes 0 and 1 fail on it while mode 2 succeeds, because only the
  // first two read the control file.
  EXPECT_EQ(FSel_Read(d, 0), 9001);
  EXPECT_EQ(FSel_Read(d, 1), 9001);
  EXPECT_EQ(FSel_Read(d, 2), 0);
}

TEST_F(SelectionData, CommentOfTheFirstLine) {
  struct Row {
    std::string content;
    std::string comment;
  } rows[] = {
      {"!saved today\r\nline\r\n", "saved today"},
      {"  !x y  \r\n", "x y"},
      {"!\r\n", ""},
      {"no comment\r\n", ""},
      {"!no line end", "no line end"},
      {"!CR alone\r/SPD/\rNO=000>DATA=<>\r", "CR alone"},
      {"", ""},
      {std::string("!\x82\xa0\xff\x01z\r\n", 7), std::string("\x82\xa0\xff\x01z", 5)},
  };
  for (const Row& r : rows) {
    dir.Write("F.DAT", r.content);
    std::string c = "stale";
    // An existing file reads as true even when its first line holds no comment; the comment is
    // then empty.
    EXPECT_TRUE(Comment_Read(dir.path() + "F.DAT", c)) << r.content;
    EXPECT_EQ(c, r.comment) << r.content;
  }
  std::string c = "stale";
  // A missing file gives false and still clears the comment.
  EXPECT_FALSE(Comment_Read(dir.path() + "missing.DAT", c));
  EXPECT_EQ(c, "");

  // A data file or USER.INF of 256 MB without a line end (sparse, so cheap
  // to make) is read only as far as the bound of a first line.
  const std::string big = dir.Write("BIG.DAT", "!big");
  const std::string user = dir.Write("USER.INF", "dealer");
  // 256LL << 20 is 268,435,456 bytes. Truncate extends each file with zero bytes and no line end.
  for (const std::string& path : {big, user}) ASSERT_EQ(::truncate(path.c_str(), 256LL << 20), 0);
  // The byte counter is read from the kernel before and after both reads. A growth under 1 MiB
  // shows that neither file was read to its end.
  const long long before = BytesRead();
  ASSERT_GE(before, 0);
  EXPECT_TRUE(Comment_Read(big, c));
  EXPECT_EQ(c, "big");
  FSel_Data d(0);
  d.dataFolder = dir.path();
  UserInf_Read(d);
  // Beyond "dealer" the name holds zeros from the sparse tail, but never more than
  // TextLines_FirstLineMax bytes.
  EXPECT_EQ(d.userName.substr(0, 6), "dealer");
  EXPECT_LE(d.userName.size(), TextLines_FirstLineMax);
  EXPECT_LT(BytesRead() - before, 1LL << 20);
}

// One folder, listed by both forms in all three modes.
TEST_F(SelectionData, RowsOfEveryModeForBothTypes) {
  // Three parts are declared here, one of them without a file. Of the part files, only M20.DAT
  // exists on disk.
  dir.Write("CONTROL.DAT", "@Keys;M01\r\n@Trunks;M20\r\n@Empty;\r\n/M01/ITEM;\r\n");
  dir.Write("sdsystem.dat", "!sys\r\n");  // found whatever its case
  dir.Write("SdExtensions.DAT", "!ext\r\n");
  dir.Write("SdWireless.DAT", "plain\r\n");
  dir.Write("M20.DAT", "!trunks\r\n");
  dir.Write("SdPersonal.DAT/x", "");  // a folder, not a data file
  dir.Write("b.cmd", "!\r\n");
  dir.Write("A.CMD", "!\r\n");
  dir.Write("A-very-long-command-file-name-here.CMD", "");
  dir.Write("dir.CMD/x", "");
  SetMtime("sdsystem.dat", 1704164645);  // 2024-01-02 03:04:05 UTC
  dir.Write("ENVIRON.DAT", Env(dir.path() + "CONTROL.DAT", dir.path()));

  // A listing is taken before and after all modes run, to show that reading and building rows
  // adds, removes and touches no file.
  std::vector<fsys::DirEntry> before;
  ASSERT_TRUE(fsys::ListDir(dir.path(), "*", before));

  struct Row {
    int type, op;
    std::vector<int> kinds;  // row kinds of the kind list
    size_t partRows, cmdRows;
  } rows[] = {
      {0, 0, {0, 1, 2, 3, 4, 6}, 3, 0},
      {0, 1, {0, 2, 4, 5, 6}, 1, 3},
      {0, 2, {0, 1, 2}, 0, 0},
      {1, 0, {0, 1, 2, 3, 4, 5, 6}, 3, 0},
      {1, 1, {0, 3, 4, 6, 7}, 1, 3},
      {1, 2, {0, 1, 2, 3}, 0, 0},
  };
  // Mode 1 lists only kinds with something loadable on disk and is the only mode with command
  // rows. Mode 2 lists only the first three or four kinds and no part rows.
  for (const Row& r : rows) {
    Global_FillDataKinds(r.type);
    FSel_Data d(r.type);
    ASSERT_EQ(FSel_Read(d, r.op), 0) << r.type << r.op;
    FSel_Lists l = FSel_BuildRows(d, r.op);
    SCOPED_TRACE(std::to_string(r.type) + "/" + std::to_string(r.op));
    EXPECT_EQ(Kinds(l.kindRows), r.kinds);
    EXPECT_EQ(l.partRows.size(), r.partRows);
    EXPECT_EQ(l.cmdRows.size(), r.cmdRows);
    // The first kind row reads name, comment, date and time, separated by tabs. The time comes
    // from the mtime set above, shown in UTC.
    EXPECT_EQ(l.kindRows[0].text, Name(r.type, 0) + "\tsys\t2024-01-02\t03:04:05");
    // The wireless file has no comment: present with an empty one.
    const int wireless = r.type == 1 ? 4 : 6;
    if (r.op != 2) {
      for (const FSel_Row& k : l.kindRows)
        if (k.kind == wireless) {
          // Cutting one character past the first tab must give name, tab, tab, so the comment
          // column is present but empty.
          EXPECT_EQ(k.text.substr(0, k.text.find('\t') + 2), Name(r.type, wireless) + "\t\t");
        }
    }
    if (r.op == 1) {
      EXPECT_EQ(FirstColumns(l.partRows), (std::vector<std::string>{"Trunks"}));
      // The rows follow file-name order, not title order. "A-very…CMD" sorts before "A.CMD"
      // because '-' (0x2D) is below '.' (0x2E), and "b.cmd" comes last. The 34-character title is
      // cut to 30 characters plus "..", and the folder dir.CMD is left out.
      EXPECT_EQ(FirstColumns(l.cmdRows),
                (std::vector<std::string>{"A-very-long-command-file-name-..", "A", "b"}));
      EXPECT_EQ(FSel_LoadFile(d, 0, -1), "sdsystem.dat") << "the name as found on disk";
      // M20.DAT is the only part with a file, so it is part row 0 in load mode.
      EXPECT_EQ(FSel_LoadFile(d, r.type == 1 ? 6 : 4, 0), "M20.DAT");
      EXPECT_EQ(FSel_LoadFile(d, r.type == 1 ? 7 : 5, 2), "b.cmd");
      // An index past the last command row gives an empty name.
      EXPECT_EQ(FSel_LoadFile(d, r.type == 1 ? 7 : 5, 3), "");
    }
    if (r.op == 0) {
      // Save mode lists every declared part, even one without a file, and the parts kind row holds
      // only its name, with no tabs.
      EXPECT_EQ(FirstColumns(l.partRows), (std::vector<std::string>{"Keys", "Trunks", "Empty"}));
      EXPECT_EQ(l.kindRows[r.type == 1 ? 6 : 4].text, Name(r.type, r.type == 1 ? 6 : 4));
    }
  }
  std::vector<fsys::DirEntry> after;
  ASSERT_TRUE(fsys::ListDir(dir.path(), "*", after));
  // The names and mtimes must match entry by entry, which relies on ListDir giving the same order
  // both times.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].name, before[i].name);
    EXPECT_EQ(after[i].mtime, before[i].mtime);
  }
}

TEST_F(SelectionData, LoadModeLeavesOutUnreadableAndEmptyKinds) {
  Global_FillDataKinds(0);
  dir.Write("ENVIRON.DAT", Env(dir.path() + "CONTROL.DAT", dir.path()));
  dir.Write("CONTROL.DAT", "!no parts\r\n");
  FSel_Data d(0);
  ASSERT_EQ(FSel_Read(d, 1), 0);
  FSel_Lists l = FSel_BuildRows(d, 1);
  // The folder holds no data files and the control file holds no part lines, so load mode has no
  // kinds at all.
  EXPECT_TRUE(l.kindRows.empty()) << "nothing present: nothing to load";
}

TEST_F(SelectionData, SaveItemsInSaveOrder) {
  dir.Write("CONTROL.DAT", "@Keys;M01\r\n@Trunks;M20\r\n@Lines;M30\r\n");
  dir.Write("M30.DAT", "!\r\n");
  dir.Write("sdwireless.dat", "!\r\n");
  dir.Write("ENVIRON.DAT", Env(dir.path() + "CONTROL.DAT", dir.path()));
  struct Row {
    int type, row;
    std::vector<int> parts;
    std::vector<std::string> files;
    std::string codes;
    bool exists;
  } rows[] = {
      {0, 0, {}, {"SdSystem.DAT"}, "1", false},
      {0, 2, {}, {"SdExtensions.DAT"}, "3", false},
      {0, 3, {}, {"PrgSetAll.DAT"}, "0", false},
      {0, 5, {}, {"sdwireless.dat"}, "4", true},
      {0, 4, {0, 2}, {"M01.DAT", "M30.DAT"}, "AC", true},
      {0, 4, {1}, {"M20.DAT"}, "B", false},
      {0, 4, {}, {}, "", false},
      {1, 2, {}, {"SdIdCard.DAT"}, "5", false},
      {1, 4, {}, {"sdwireless.dat"}, "4", true},
      {1, 5, {}, {"PrgSetAll.DAT"}, "0", false},
      {1, 6, {2}, {"M30.DAT"}, "C", true},
  };
  for (const Row& r : rows) {
    Global_FillDataKinds(r.type);
    FSel_Data d(r.type);
    ASSERT_EQ(FSel_Read(d, 0), 0);
    bool exists = false;
    // Each choice pairs a target file with a one-character code, and parts take letters by index.
    // The exists flag is set when any target is already on disk: parts {0, 2} give true through
    // M30.DAT alone. The wireless file keeps its on-disk lower-case name.
    std::vector<SaveChoice> items = FSel_SaveItems(d, r.row, r.parts, exists);
    std::vector<std::string> files;
    std::string codes;
    for (const SaveChoice& c : items) files.push_back(c.fileName), codes += c.code;
    EXPECT_EQ(files, r.files) << r.type << " row " << r.row;
    EXPECT_EQ(codes, r.codes) << r.type << " row " << r.row;
    EXPECT_EQ(exists, r.exists) << r.type << " row " << r.row;
  }
}

TEST(SelectionRules, RangeCheckKeysAndFreeSpace) {
  struct Range {
    const char* from;
    const char* to;
    int result;
  } ranges[] = {
      {"", "", 9514}, {"  ", " ", 9514}, {"20", "100", 9514}, {"100", "20", 0}, {"5", "", 0},
      {"", "7", 0},   {"12", "12", 0},   {"a", "B", 9514},    {"#1", "*1", 0},
  };
  // The check fails with 9514 when both bounds are blank, spaces included, or when from sorts
  // after to byte by byte. "20" versus "100" fails because '2' > '1', and "a" versus "B" fails
  // because 0x61 > 0x42. A single empty side passes.
  for (const Range& r : ranges) EXPECT_EQ(FSel_RangeCheck(r.from, r.to), r.result) << r.from << ".." << r.to;

  const char* keys = "0123456789#*aA -+";
  struct Keys {
    int length;
    const char* passes;
  } filters[] = {{3, "0123456789"}, {4, "0123456789#*"}, {12, "0123456789"}};
  // Ranges of length 3 and 12 accept digits only, while length 4 also accepts '#' and '*'.
  for (const Keys& k : filters)
    for (const char* c = keys; *c; ++c)
      EXPECT_EQ(FSel_RangeKeyOk(k.length, *c), std::string(k.passes).find(*c) != std::string::npos)
          << k.length << " '" << *c << "'";

  const FSel_Type& t0 = FSel_TypeOf(0);
  const FSel_Type& t1 = FSel_TypeOf(1);
  struct RangeOf {
    const FSel_Type* t;
    int kind, label, length;
  } groups[] = {{&t0, 0, 0, 3}, {&t0, 1, 1, 4}, {&t0, 2, 1, 4}, {&t0, 3, 0, 0}, {&t0, 6, 0, 0},
                {&t1, 0, 0, 3}, {&t1, 1, 1, 4}, {&t1, 2, 2, 12}, {&t1, 3, 1, 4}, {&t1, 4, 0, 0}};
  // Kinds with length 0 have no range, so their label is not checked.
  for (const RangeOf& g : groups) {
    FSel_Range r = FSel_RangeOf(*g.t, g.kind);
    EXPECT_EQ(r.length, g.length) << g.t->systemType << " kind " << g.kind;
    if (g.length) {
      EXPECT_EQ(r.label, g.label) << g.t->systemType << " kind " << g.kind;
    }
  }

  // Digits are grouped by three with commas. A false flag, or a folder that does not exist, gives
  // "0 bytes".
  EXPECT_EQ(FSel_FreeSpaceText(true, 1234567), "1,234,567 bytes");
  EXPECT_EQ(FSel_FreeSpaceText(true, 999), "999 bytes");
  EXPECT_EQ(FSel_FreeSpaceText(false, 1234), "0 bytes");
  EXPECT_EQ(FSel_FreeSpaceText("/nonexistent/folder/"), "0 bytes");
  // A title of 30 characters is kept whole, while 31 characters are cut to 30 plus "..".
  EXPECT_EQ(FSel_CmdFileTitle("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234.CMD"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
  EXPECT_EQ(FSel_CmdFileTitle("ABCDEFGHIJKLMNOPQRSTUVWXYZ12345.CMD"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234..");
  // 15 double-byte characters and one more: the cut stays on a boundary.
  std::string kanji;
  for (int i = 0; i < 16; ++i) kanji += "漢";
  // Each kanji takes three bytes in this source, hence 14 * 3. In Shift-JIS, "x" plus 14 kanji is
  // 29 bytes and a fifteenth would reach 31, so the cut stops at 29 rather than split a character
  // at byte 30.
  EXPECT_EQ(FSel_CmdFileTitle("x" + kanji + ".CMD"), "x" + Sjis(kanji.substr(0, 14 * 3)) + "..");
}

}  // namespace
