/*
 * Tests the command-file section code against real files in a temporary folder. The data-line
 * routines turn "NNNN=a>b;" entries into cell arrays and back. CmdSect_Read and CmdSect_Write
 * fetch and replace the section or block that a screen key names through ScreenTbl, and a
 * block-line rule is shared with the load. The fixture fills ScreenTbl before each test and clears
 * it after. It also restores the global CmdSect_Fetch and CmdSect_Store hooks, which failure tests
 * swap for lambdas that fail. Some tests run the load's Ctl_ functions, the editor's ComFile_Split
 * and CmdSect_Read on the same header spellings, so the three readers must agree line for line.
 */
#include "cmdfile/CmdSect_Unit.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmdfile/CEdit_Sect.h"
#include "cmdfile/ScreenTbl_Unit.h"
#include "platform/FileSys.h"
#include "shell/SectHeader.h"
#include "shell/TextLines.h"
#include "tests/support/TempDir.h"
#include "transfer/Control_Unit.h"

namespace {

// Builds expected file text in the form CmdSect_Write writes back: every line, the last included,
// ends in CR LF. For example, {"a", "b"} gives "a\r\nb\r\n", and an empty list gives "".
std::string Crlf(std::initializer_list<std::string_view> lines) {
  std::string s;
  for (std::string_view l : lines) (s += l) += "\r\n";
  return s;
}

// Screen keys used below: S10 = /M10/ whole, B73 = block BLK=073 of /M10/,
// S15, S60, S90 = sections that may be missing, L01 = block LEN=01 of /M20/,
// B01 = block BLK=001 of /M10/.
class CmdSect : public ::testing::Test {
 protected:
  // Every slot is reset to a default ScreenRec first, so keys left by another test cannot match.
  // Slot 0 stays empty. "EMPTY" has no header and is used to reach the no-header failure codes.
  void SetUp() override {
    ScreenTbl.fill(ScreenRec());
    // The sub-header is stored without its ";". CellsRoundTripThroughTheFile adds it when building
    // the list it writes.
    auto put = [](int i, const char* key, const char* header, const char* sub) {
      ScreenTbl[i].Key = key;
      ScreenTbl[i].Header = header;
      ScreenTbl[i].SubHeader = sub;
    };
    put(1, "S10", "/M10/", "");
    put(2, "B73", "/M10/", "BLK=073");
    put(3, "S15", "/M15/", "");
    put(4, "S60", "/M60/", "");
    put(5, "S90", "/M90/", "");
    put(6, "L01", "/M20/", "LEN=01");
    put(7, "S20", "/M20/", "");
    put(8, "EMPTY", "", "");
    put(9, "B01", "/M10/", "BLK=001");
  }
  // The hooks are globals. If a test replaces them and then stops at a failed ASSERT, every later
  // test would read or store through a failing lambda unless TearDown restores the real file
  // functions.
  void TearDown() override {
    CmdSect_Fetch = fsys_ReadFile;
    CmdSect_Store = fsys_Replace;
    ScreenTbl.fill(ScreenRec());
  }
  // These hold pointers to the real fsys functions, so a test can switch back with a plain
  // assignment.
  static constexpr CmdSect_FetchFn fsys_ReadFile = &fsys::ReadFile;
  static constexpr CmdSect_StoreFn fsys_Replace = &fsys::ReplaceFile;
  TempDir dir;
};

// DataLine_Index reads the number that begins at 1-based position pos and ends at "=" or at the
// end of the line. Position 6 of "0001=0099=x;" is just past "0001=", which gives 99. A trailing
// "-*" pattern mark is allowed once, right before the "=". Signs, letters, a position outside the
// line and values above INT_MAX give -1.
TEST(DataLineIndex, NumbersPatternsAndKeys) {
  struct Row {
    int pos;
    std::string line;
    int want;
  } rows[] = {
      {1, "0001=a;", 1},
      {1, "0003-*=01-011;", 3},
      {1, "0003-*x=1;", -1},       // "-*" not at the end
      {1, "0003-*-*=1;", -1},
      {1, "-*=1;", -1},
      {1, "SIZE=4;", -1},
      {1, "-5=a;", -1},            // negative: not a number
      {1, "=a;", -1},
      {1, "0042", 42},             // no "=": the rest of the line
      {6, "0001=0099=x;", 99},
      {6, "SIZE=0099=x;", 99},
      {1, "2147483647=a;", 2147483647},
      {1, "2147483648=a;", -1},    // one above an int
      {1, "123456789012345678901234567890=a;", -1},
      {0, "0001=a;", -1},
      {8, "0001=a;", -1},          // past the end
      {7, "0001=a;", -1},          // ";" only
  };
  // Both the position and the line are printed, so a failing row can be found.
  for (const Row& r : rows) EXPECT_EQ(DataLine_Index(r.pos, r.line), r.want) << r.pos << " " << r.line;
}

// Entries are separated by ";". "NNNN=v1>v2" sets cells NNNN and NNNN+1, and a value counts only
// when its ">" or ";" follows it. The result is true when the line holds any numbered entry, even
// one that writes nothing ("0004"). Lines with only keys like SIZE give false.
TEST(DataLineParse, Entries) {
  struct Row {
    std::string line;
    int max;
    bool result;
    std::vector<std::pair<int, std::string>> set;  // every cell that changes
  } rows[] = {
      {"0001=a>b>c;", 2, true, {{1, "a"}, {2, "b"}}},
      {"0099=a>b>c;0005=x;", 100, true, {{99, "a"}, {100, "b"}, {5, "x"}}},
      {"0001=a>b", 10, true, {{1, "a"}}},
      {"SIZE=4;0002=x;", 10, true, {{2, "x"}}},
      {"0003-*=01-011;", 10, true, {{3, "01-011"}}},
      {"SIZE=4;GRP=1;", 10, false, {}},
      {"no entry at all", 10, false, {}},
      {"SIZE=4;", 10, false, {}},
      {"", 10, false, {}},
      {"0001=a=b> c ;", 10, true, {{1, "a=b"}, {2, " c "}}},   // "=" and blanks are value text
      {"0001=;0002=>;", 10, true, {{1, ""}, {2, ""}, {3, ""}}},
      {"0009=a>b>c;0002=d;", 9, true, {{9, "a"}, {2, "d"}}},   // skipped above the maximum, then on
      {"0011=a;X=1;0003=b;", 5, true, {{3, "b"}}},
      {"-1=a;0002=b;", 10, true, {{2, "b"}}},
      {"0001=a;-3=x;", 10, true, {{1, "a"}}},
      {std::string("0001=a\0b;0002=c;", 16), 10, true, {}},   // NUL ends the walk
      {std::string("0001=a;0002=b\0;", 15), 10, true, {{1, "a"}}},
      {"123456789012345678901234567890=a;0004=d;", 10, true, {{4, "d"}}},
      {"0004", 10, true, {}},                                    // index without "="
      {"0004=a;;;0005=b;", 10, true, {{4, "a"}, {5, "b"}}},
      {"0004=a;SIZE", 10, true, {{4, "a"}}},
  };
  for (const Row& r : rows) {
    // Room for every index the row sets, before any is set.
    CellArray cells(r.max > 11 ? 101 : 12, "/");
    // want is copied before the parse, so any cell the row does not list must stay "/".
    CellArray want = cells;
    for (auto& [i, v] : r.set) want.at(static_cast<size_t>(i)) = v;
    EXPECT_EQ(DataLine_Parse(r.line, cells, r.max), r.result) << r.line;
    EXPECT_EQ(cells, want) << r.line;
  }
}

// The array bounds the writes even when max allows more. With three cells, "a" and "b" land in
// cells 1 and 2, while c, d, e and index 100 are dropped.
TEST(DataLineParse, NeverWritesOutsideTheArray) {
  CellArray cells(3, "/");
  EXPECT_TRUE(DataLine_Parse("0001=a>b>c>d>e;0100=z;", cells, 1000));
  EXPECT_EQ(cells, (CellArray{"/", "a", "b"}));
}

// Cells that are not "/" are grouped into runs. Each run starts a line "NNNN=" at the given width
// (4 here), and page types 2 and 4 add "-*" after the index. Values join with ">" while the line
// stays at most 70 characters: "0001=" plus 62 plus ">b;" is exactly 70, while 63 would make 71,
// so "b" opens a new line. A first value is never cut, and cell 0 takes part in the walk.
TEST(DataLineBuild, RunsAndCuts) {
  const std::string v62(62, 'a'), v63(63, 'a'), v64(64, 'a'), v65(65, 'a'), v75(75, 'x'), v120(120, 'y');
  struct Row {
    const char* what;
    CellArray cells;
    int pageType;
    int last;
    SectList want;
  } rows[] = {
      {"two runs", {"/", "1", "2", "3", "/", "9"}, 1, 5, {"0001=1>2>3;", "0005=9;"}},
      {"every cell empty", {"/", "/", "/"}, 1, 2, {}},
      {"cell 0 counts", {"x", "/"}, 3, 1, {"0000=x;"}},
      {"pattern", {"/", "01-011", "02"}, 2, 2, {"0001-*=01-011>02;"}},
      {"pattern type 4", {"/", "/", "/", "7"}, 4, 3, {"0003-*=7;"}},
      {"last index bounds the walk", {"/", "1", "2", "3"}, 1, 2, {"0001=1>2;"}},
      {"last index past the array", {"/", "1"}, 1, 99, {"0001=1;"}},
      {"empty value is a value", {"/", "", "/"}, 1, 2, {"0001=;"}},
      {"70 characters fit", {"/", v64}, 1, 1, {"0001=" + v64 + ";"}},
      {"exactly 70 with two", {"/", v62, "b"}, 1, 2, {"0001=" + v62 + ">b;"}},
      {"71 is cut", {"/", v63, "b"}, 1, 2, {"0001=" + v63 + ";", "0002=b;"}},
      {"long first value stays whole", {"/", v75, "b"}, 1, 2, {"0001=" + v75 + ";", "0002=b;"}},
      {"120 characters are not cut", {"/", "1", v120, "2"}, 1, 3,
       {"0001=1;", "0002=" + v120 + ";", "0003=2;"}},
      {"continuation of a pattern", {"/", v65, "b"}, 2, 2, {"0001-*=" + v65 + ";", "0002-*=b;"}},
  };
  // The list already holds a header, to show that built lines are appended after what is there.
  for (const Row& r : rows) {
    SectList list{"/M10/"};
    DataLine_Build(list, 4, r.cells, r.pageType, r.last);
    SectList want{"/M10/"};
    want.insert(want.end(), r.want.begin(), r.want.end());
    EXPECT_EQ(list, want) << r.what;
  }
}

// 21 cells of "12345" with cell 0 empty and last index 20 must give exactly two lines of ten
// values each.
TEST(DataLineBuild, TwentyValuesFillLinesOfSeventy) {
  CellArray cells(21, "12345");
  cells[0] = "/";
  SectList list;
  DataLine_Build(list, 4, cells, 1, 20);
  // "0001=" and ten "12345>" pieces make 65; an eleventh would make 71.
  std::string ten = "12345>12345>12345>12345>12345>12345>12345>12345>12345>12345;";
  EXPECT_EQ(list, (SectList{"0001=" + ten, "0011=" + ten}));
  // No built line may pass the 70-character limit.
  for (const std::string& l : list) EXPECT_LE(l.size(), 70u);
}

// Merge parses the given lines again and rebuilds them. Lines without an index, key lines, entries
// whose "-*" form does not fit the page type and pieces missing their terminator all vanish. In
// the width-2 case the first piece keeps its spelling "7" and stays whole at 71 characters, while
// "z" moves to a continuation written at width 2, "08".
TEST(DataLineMerge, BuiltLinesOnly) {
  SectList list;
  DataLine_Merge(list, 4, {"no index", "SIZE=1;", "0002-*=a;", "0007=a>b;", "0008=c"}, 1);
  EXPECT_EQ(list, (SectList{"0007=a>b;"}));  // a piece needs its ">" or ";"
  list.clear();
  DataLine_Merge(list, 4, {"0002=a;", "0003-*=b>c;"}, 2);
  EXPECT_EQ(list, (SectList{"0003-*=b>c;"}));
  list.clear();
  DataLine_Merge(list, 2, {"7=" + std::string(68, 'q') + ">z;"}, 1);  // width of the continuation
  EXPECT_EQ(list, (SectList{"7=" + std::string(68, 'q') + ";", "08=z;"}));
  list.clear();
  DataLine_Merge(list, 4, {"0001="}, 1);  // no piece: no bare index line
  EXPECT_TRUE(list.empty());
}

// The sort key rewrites a leading "/M5" to "/M9", so /M50/ sorts with /M90/; lowercase names are
// left alone. CmdSect_Greater is strict, puts a prefix before a longer name, and compares bytes as
// unsigned, so 0x83 sorts after any ASCII letter.
TEST(CmdSectSortKey, Order) {
  EXPECT_EQ(CmdSect_SortKey("/M50/"), "/M90/");
  EXPECT_EQ(CmdSect_SortKey("/M5"), "/M9");
  EXPECT_EQ(CmdSect_SortKey("/M60/"), "/M60/");
  EXPECT_EQ(CmdSect_SortKey("/m50/"), "/m50/");
  EXPECT_TRUE(CmdSect_Greater("/M20/", "/M15/"));
  EXPECT_FALSE(CmdSect_Greater("/M90/", "/M90/"));  // equal is not greater
  EXPECT_TRUE(CmdSect_Greater("/M100/", "/M10"));   // a prefix sorts first
  EXPECT_FALSE(CmdSect_Greater("/M10", "/M100/"));
  EXPECT_TRUE(CmdSect_Greater("/\x83\x41/", "/M99/"));  // unsigned bytes
  EXPECT_FALSE(CmdSect_Greater("/M99/", "/\x83\x41/"));
}

// S10 gathers every run of /M10/ under one "/M10/" header. Comment lines go, and a comment after
// ";" is cut, but a line without ";" is kept whole. Blank lines stay.
TEST_F(CmdSect, ReadSectionsAndBlocks) {
  const std::string file = Crlf({
      "!Title",
      "",
      "/M05/",
      "0001=x;",
      "/M10/   ! the section",
      "0001=a;   ! comment cut",
      "SIZE 4 ! kept: no semicolon",
      "",
      "! a comment line",
      "BLK=072;",
      "0001=b;",
      "/M10/",
      "BLK=073; ! block",
      "0001=c;",
      "",
      "BLK=074;",
      "0001=d;",
      "/M20/",
      "LEN=01;",
      "0001=e;",
      "LEN=02;",
      "0001=f;",
  });
  struct Row {
    const char* key;
    SectList want;
  } rows[] = {
      {"S10", {"/M10/", "0001=a;", "SIZE 4 ! kept: no semicolon", "", "BLK=072;", "0001=b;",
               "BLK=073;", "0001=c;", "", "BLK=074;", "0001=d;"}},
      // Lines between the header and the block go; blank ones stay.
      {"B73", {"/M10/", "", "BLK=073;", "0001=c;", ""}},
      {"L01", {"/M20/", "LEN=01;", "0001=e;"}},
      {"S15", {}},
      {"S20", {"/M20/", "LEN=01;", "0001=e;", "LEN=02;", "0001=f;"}},
  };
  // dir.Write returns the full path of the file it made.
  std::string path = dir.Write("A.CMD", file);
  for (const Row& r : rows) {
    // The list starts with a stale line, to show that Read replaces the list. A missing section
    // (S15) gives 0 and an empty list.
    SectList list{"stale"};
    // The last argument picks which error code a failure returns; ReadFailures shows both values.
    EXPECT_EQ(CmdSect_Read(path, r.key, list, 1), 0) << r.key;
    EXPECT_EQ(list, r.want) << r.key;
  }
  // LF-only lines and a last line without its end read the same.
  std::string lf = dir.Write("B.CMD", "/M10/\n0001=a;\n\n0002=b;");
  // LF-only line ends and a last line without an end read the same as CR LF.
  SectList list;
  EXPECT_EQ(CmdSect_Read(lf, "S10", list, 0), 0);
  EXPECT_EQ(list, (SectList{"/M10/", "0001=a;", "", "0002=b;"}));
  // The name is found ignoring case.
  EXPECT_EQ(CmdSect_Read(dir.path() + "b.cmd", "S10", list, 1), 0);
  EXPECT_EQ(list.size(), 4u);
  // A block under a later run of its section's header is the screen's; the
  // same block line under another section is not.
  std::string later = dir.Write("C.CMD", Crlf({"/M10/", "BLK=072;", "/M20/", "BLK=073;", "0001=x;", "",
                                               "\t/M10/;", "BLK=073;", "0001=c;", "/M20/"}));
  // The BLK=073 under /M20/ is skipped. The one under a later "\t/M10/;" header is taken, and the
  // header comes back spelled "/M10/".
  EXPECT_EQ(CmdSect_Read(later, "B73", list, 1), 0);
  EXPECT_EQ(list, (SectList{"/M10/", "BLK=073;", "0001=c;"}));
  // Every copy, in file order, and block lines as the load spells them: a
  // short number, entries after the ";", a line of the key the load refuses
  // (which ends the block), a header (which ends it too).
  std::string twice = dir.Write("D.CMD", Crlf({"/M15/;", "0001=000010;", "0005=000020;", "/M10/", "BLK=1;",
                                               "0001=a;", "BLK=;", "0002=x;", "/M20/", "0001=1;", "/M15/",
                                               "0005=000030;", "/M10/", "BLK=001;0002=b>c; !c", "0004=d;",
                                               "/M10/", "0005=y;", "BLK=73;", "0001=e;"}));
  // S15 joins both /M15/ runs and keeps the first header's spelling. For B01, "BLK=1;" matches and
  // is written "BLK=001;", and "BLK=;" ends that block, so "0002=x;" is dropped. The later block
  // line with entries is split into "BLK=001;" and "0002=b>c;", with its comment cut. For B73,
  // "0005=y;" sits before the block line and stays out.
  const Row copies[] = {
      {"S15", {"/M15/;", "0001=000010;", "0005=000020;", "0005=000030;"}},
      {"B01", {"/M10/", "BLK=001;", "0001=a;", "0002=b>c;", "0004=d;"}},
      {"B73", {"/M10/", "BLK=073;", "0001=e;"}},
  };
  for (const Row& r : copies) {
    EXPECT_EQ(CmdSect_Read(twice, r.key, list, 1), 0) << r.key;
    EXPECT_EQ(list, r.want) << r.key;
  }
}

// A file whose lines end in CR alone reads line by line, and storing a
// section into it replaces that section: never a second copy at the end.
// The file is written back with CR LF.
TEST_F(CmdSect, CrOnlyLinesReadAndStoreTheSectionOnce) {
  // Each CR alone ends a line, and writing S10 replaces the section in place instead of adding a
  // copy at the end.
  std::string path = dir.Write("MAC.CMD", "!T\r/M10/\r0001=a;\r/M20/\r0001=2;\r");
  SectList list;
  ASSERT_EQ(CmdSect_Read(path, "S10", list, 1), 0);
  EXPECT_EQ(list, (SectList{"/M10/", "0001=a;"}));
  ASSERT_EQ(CmdSect_Read(path, "S20", list, 1), 0);
  EXPECT_EQ(list, (SectList{"/M20/", "0001=2;"}));
  SectList store{"/M10/", "0001=b;"};
  ASSERT_EQ(CmdSect_Write(store, path, "S10"), 0);
  EXPECT_EQ(dir.Read("MAC.CMD"), Crlf({"!T", "/M10/", "0001=b;", "/M20/", "0001=2;"}));
  // CR CR LF (a CR LF file converted once more) ends one line: no empty
  // line shows, and the file is written back single-spaced.
  path = dir.Write("TWICE.CMD", "!T\r\r\n/M10/\r\r\n0001=a;\r\r\n/M20/\r\r\n0001=2;\r\r\n");
  ASSERT_EQ(CmdSect_Read(path, "S20", list, 1), 0);
  EXPECT_EQ(list, (SectList{"/M20/", "0001=2;"}));
  ASSERT_EQ(CmdSect_Read(path, "S10", list, 1), 0);
  EXPECT_EQ(list, (SectList{"/M10/", "0001=a;"}));
  ASSERT_EQ(CmdSect_Write(store, path, "S10"), 0);
  EXPECT_EQ(dir.Read("TWICE.CMD"), Crlf({"!T", "/M10/", "0001=b;", "/M20/", "0001=2;"}));
  // Line ends of all three kinds in one file, and a CR LF counted once.
  path = dir.Write("MIX.CMD", "/M10/\r\n0001=a;\n\r0002=b;\r/M20/");
  ASSERT_EQ(CmdSect_Read(path, "S10", list, 1), 0);
  EXPECT_EQ(list, (SectList{"/M10/", "0001=a;", "", "0002=b;"}));
  SectList again{"/M10/", "0001=c;"};
  ASSERT_EQ(CmdSect_Write(again, path, "S10"), 0);
  ASSERT_EQ(CmdSect_Write(again, path, "S10"), 0);
  EXPECT_EQ(dir.Read("MIX.CMD"), Crlf({"/M10/", "0001=c;", "/M20/"}));
}

// One header, three readers: the load's menu selection, the command-file
// editor's split and the setting screen's section read must all take the
// same lines as the M15 header; a screen's Register then replaces that
// section, so that the load finds it once, with the new value.
TEST_F(CmdSect, AHeaderIsTheSameSectionToTheLoadTheEditorAndTheScreens) {
  // Two menus, M15 and M20, are parsed so that the load's own functions can say which header
  // spellings select M15.
  Ctl_Definitions defs;
  ASSERT_EQ(Ctl_File_Parse("/M15/NI=4;\r\n;NB=1(N=4);FMT=P15NI1;\r\n\\N\r\n"
                           "/M20/NI=4;\r\n;NB=1(N=4);FMT=P20NI1;\r\n\\N\r\n",
                           defs),
            0);
  const std::vector<std::string> menus{"M15", "M20"};
  // The load's view of a file: the commands it would send for M15, in order.
  auto sentForM15 = [&](const std::string& content) {
    Ctl_Checker chk(defs);
    std::vector<std::string> sent;
    for (const std::string& line : TextLines_Split(content)) {
      std::string t = ComText_Trim(line);
      if (t.empty() || t[0] == '!') continue;
      if (t[0] == '/') Ctl_Menu_Select(chk, t);
      else if (Ctl_Line_Check(chk, t, 0) == 0 && chk.State.Menu->Name == "M15") sent.push_back(chk.State.Command);
    }
    return sent;
  };
  // A header counts as M15 only when the text between its first two slashes is "M15", after
  // leading blanks. "/M15", "/M150/", "/M20/M15/" and a line not starting with "/" are not M15.
  struct Row {
    const char* header;
    const char* eol;
    bool m15;
  } rows[] = {
      {"/M15/", "\r\n", true},
      {"/M15/;", "\r\n", true},
      {"\t/M15/", "\r\n", true},
      {"/M15/   ", "\n", true},
      {"  /M15/; ! comment", "\r\n", true},
      {"/M15/;", "\r", true},
      {"\t/M15/", "\r", true},
      {"/M15/;", "\r\r\n", true},
      {"/M15/x/", "\r\n", true},
      {"/M15", "\r\n", false},
      {"/M150/", "\r\n", false},
      {"/M20/M15/", "\r\n", false},
      {"x /M15/", "\r\n", false},
  };
  for (const Row& r : rows) {
    // Labels each failure with the header and its line-end kind.
    const std::string e = r.eol, what = std::string(r.header) + (e == "\r" ? " CR" : e == "\n" ? " LF" : e == "\r\r\n" ? " CR CR LF" : "");
    // An M20 section follows the entry, so a reader that misses the M15 header would file
    // "0050=3120;" somewhere else.
    const std::string content = "!T" + e + r.header + e + "0050=3120;" + e + "/M20/" + e + "0001=2;" + e;
    std::string path = dir.Write("H.CMD", content);

    Ctl_Checker chk(defs);
    const bool load = Ctl_Menu_Select(chk, ComText_Trim(r.header)) == 0 && chk.State.Menu->Name == "M15";
    ComSectTable t;
    ComFile_Split(TextLines_Split(content), menus, t);
    bool editor = false;
    // The editor agrees only if some section named M15 holds exactly that entry line.
    for (const ComSection& sect : t.rec) editor = editor || (sect.name == "M15" && sect.body == "0050=3120;\r\n");
    SectList list;
    ASSERT_EQ(CmdSect_Read(path, "S15", list, 1), 0) << what;
    // The screen agrees only if the read gives the header plus that single entry.
    const bool screen = list.size() == 2 && list[1] == "0050=3120;";
    EXPECT_EQ(load, r.m15) << what;
    EXPECT_EQ(editor, r.m15) << what;
    EXPECT_EQ(screen, r.m15) << what;
    // Only spellings all three readers accept go on to the write.
    if (!r.m15) continue;

    SectList store{"/M15/", "0050=277;"};
    // The write respells the header "/M15/" with CR LF ends whatever the old form was, so the load
    // then sends exactly one command, carrying the new value 277.
    ASSERT_EQ(CmdSect_Write(store, path, "S15"), 0) << what;
    EXPECT_EQ(dir.Read("H.CMD"), Crlf({"!T", "/M15/", "0050=277;", "/M20/", "0001=2;"})) << what;
    EXPECT_EQ(sentForM15(dir.Read("H.CMD")), std::vector<std::string>{":P1500500277"}) << what;
  }
}

// One block-line rule for the load and every reader of blocks: each
// spelling is checked against what the load does with the block line and
// an entry after it.
TEST(SectBlock, ABlockLineReadsAsTheLoadReadsIt) {
  // A control file whose M10 menu has a three-digit BLK item, so the load can be asked about each
  // block line.
  Ctl_Definitions defs;
  ASSERT_EQ(Ctl_File_Parse("/M10/NI=4;BLK;\r\nBLK;NB=1(R0=3);\r\n;NB=1(N=4);FMT=P10R0NI1;\r\n\\N\r\n", defs), 0);
  struct Row {
    const char* line;
    long number;        // -1: no block line
    const char* rest;   // the text after the block entry
    bool loadTakes;     // the load opens the block (false where the rule reads a number the load refuses)
  } rows[] = {
      {"BLK=73;", 73, "", true},
      {"BLK=073;", 73, "", true},
      {"BLK=1;", 1, "", true},
      {"BLK=001;", 1, "", true},
      {"BLK=000;", 0, "", true},
      {"  BLK=001;  ! comment", 1, "  ! comment", true},
      {"\tBLK =\t7\t;", 7, "", true},
      {"BLK=001;0001=10>20>30;", 1, "0001=10>20>30;", true},
      // Beyond the item's width: the load refuses the line, the rule still
      // reads its number (the width is the control file's).
      {"BLK=0073;", 73, "", false},
      {"BLK=;", -1, "", false},
      {"BLK= 73;", -1, "", false},
      {"BLK=7 3;", -1, "", false},
      {"BLK=7\t3;", -1, "", false},
      {"BLK=7A;", -1, "", false},
      {"BLK=73", -1, "", false},
      {"blk=73;", -1, "", false},
      {"BLKX=73;", -1, "", false},
      {"B LK=73;", -1, "", false},
      {"BLK-1=73;", -1, "", false},
      {"BLK=1234567890123456789;", -1, "", false},
  };
  for (const Row& r : rows) {
    long n = -1;
    std::string_view rest = "unset";
    // Blanks are allowed around the key, the "=" and the ";", but a blank right after "=" or
    // inside the number is refused, as are lowercase keys, missing ";" and numbers too large for
    // long. rest is what follows the ";", leading blanks included.
    const bool rule = Sect_BlockNumber(r.line, "BLK=", n, rest);
    EXPECT_EQ(rule ? n : -1, r.number) << r.line;
    if (rule) {
      EXPECT_EQ(rest, r.rest) << r.line;
    }
    long bare = -1;
    // Passing the key without its "=" gives the same answer.
    EXPECT_EQ(Sect_BlockNumber(r.line, "BLK", bare), rule) << r.line;  // the key's "=" may be left off

    Ctl_Checker chk(defs);
    ASSERT_EQ(Ctl_Menu_Select(chk, "/M10/"), 0);
    const bool load = Ctl_Line_Check(chk, r.line, 0) == 0;
    EXPECT_EQ(load, r.loadTakes) << r.line;
    if (!load) continue;
    // Once the block is open, an entry "0001=5;" makes a command whose three digits after ":P10"
    // are the zero-padded block number. For example, "BLK=1;" gives ":P10" "001" "00010005". The
    // digits come from Sect_BlockLine with an empty key, which yields "=001;".
    ASSERT_EQ(Ctl_Line_Check(chk, "0001=5;", 0), 0) << r.line;
    EXPECT_EQ(chk.State.Command, ":P10" + Sect_BlockLine("", r.number, 3).substr(1, 3) + "00010005")
        << r.line;
  }
  // Sect_SameBlock matches on key and number, not on spelling, and a line with no readable number
  // matches nothing, itself included. Sect_IsBlockKey looks only at the key. Sect_BlockLine pads
  // to the width but never cuts, so 1234 stays four digits.
  EXPECT_TRUE(Sect_SameBlock("BLK=73;", "BLK=073;"));
  EXPECT_TRUE(Sect_SameBlock(" BLK =\t1; !x", "BLK=001;0001=2;"));
  EXPECT_FALSE(Sect_SameBlock("BLK=73;", "BLK=074;"));
  EXPECT_FALSE(Sect_SameBlock("BLK=73;", "LEN=73;"));
  EXPECT_FALSE(Sect_SameBlock("0073=1;", "073=1;"));  // numbered entries open no block
  EXPECT_FALSE(Sect_SameBlock("BLK=;", "BLK=;"));
  EXPECT_TRUE(Sect_IsBlockKey("BLK=;", "BLK="));
  EXPECT_TRUE(Sect_IsBlockKey("\tBLK =7A;", "BLK="));
  EXPECT_FALSE(Sect_IsBlockKey("BLKX=1;", "BLK="));
  EXPECT_FALSE(Sect_IsBlockKey("0001=1;", "BLK="));
  EXPECT_EQ(Sect_BlockLine("BLK=", 73, 3), "BLK=073;");
  EXPECT_EQ(Sect_BlockLine("LEN", 1, 2), "LEN=01;");
  EXPECT_EQ(Sect_BlockLine("LNO=", 1234, 3), "LNO=1234;");
}

// When a key is unknown or has no header, the call returns 9312. A missing file read with 1
// returns 0, and in each of these the list keeps its old contents.
TEST_F(CmdSect, ReadFailures) {
  std::string path = dir.Write("A.CMD", Crlf({"/M10/", "0001=a;"}));
  SectList list{"kept"};
  EXPECT_EQ(CmdSect_Read(path, "NOKEY", list, 1), 9312);
  EXPECT_EQ(CmdSect_Read(path, "EMPTY", list, 1), 9312);
  EXPECT_EQ(CmdSect_Read(dir.path() + "NONE.CMD", "S10", list, 1), 0);
  EXPECT_EQ(list, SectList{"kept"});
  // Format.Dat is never written; read with 0, it returns 9308 and still leaves the list alone.
  EXPECT_EQ(CmdSect_Read(dir.path() + "Format.Dat", "S10", list, 0), 9308);
  EXPECT_EQ(list, SectList{"kept"});
  // A folder where the file should be exists but cannot be read.
  dir.Write("DIR.CMD/x", "");
  EXPECT_EQ(CmdSect_Read(dir.path() + "DIR.CMD", "S10", list, 1), 9035);
  EXPECT_EQ(CmdSect_Read(dir.path() + "DIR.CMD", "S10", list, 0), 9309);
  // A fetch hook that reports failure gives the same two codes as the folder.
  CmdSect_Fetch = [](const std::string&, std::string&) { return false; };
  EXPECT_EQ(CmdSect_Read(path, "S10", list, 1), 9035);
  EXPECT_EQ(CmdSect_Read(path, "S10", list, 0), 9309);
}

// The NUL keeps "0001=a\0;0002=b;" as one line. When the lines are parsed, the NUL stops that
// line's walk, "0003" has no "=", and the 30-digit index is skipped, so only cell 4 gets "d".
TEST_F(CmdSect, DamagedLinesReadWithoutHarm) {
  std::string nul("/M10/\r\n0001=a\0;0002=b;\r\n", 24);
  std::string path = dir.Write("N.CMD", nul + Crlf({"0003", "123456789012345678901234567890=x;0004=d;"}));
  SectList list;
  ASSERT_EQ(CmdSect_Read(path, "S10", list, 1), 0);
  ASSERT_EQ(list.size(), 4u);
  CellArray cells(6, "/");
  for (size_t i = 1; i < list.size(); ++i) DataLine_Parse(list[i], cells, 5);
  EXPECT_EQ(cells, (CellArray{"/", "/", "/", "/", "d", "/"}));
}

// A missing section goes in before the first header whose sort key is greater, or at the end when
// there is none. A missing block goes before a greater block number, or at its section's end.
// Comments and blanks inside a replaced section go with it, and lines after the next header stay.
// Every copy the load would read is replaced.
TEST_F(CmdSect, WriteGoldenFiles) {
  const std::string ten = Crlf({"!T", "/M10/", "0001=1;", "/M20/", "0001=2;"});
  const std::string blocks = Crlf({"!T", "/M10/", "SIZE=1;", "BLK=072;", "0001=a;", "BLK=073;", "! in block",
                                   "0001=b;", "", "BLK=074;", "0001=c;", "/M20/", "0001=2;"});
  struct Row {
    const char* what;
    std::string before;  // empty: no file
    const char* key;
    SectList list;
    std::string after;
  } rows[] = {
      {"replace", ten, "S10", {"/M10/", "0001=9;", "0002=8;"},
       Crlf({"!T", "/M10/", "0001=9;", "0002=8;", "/M20/", "0001=2;"})},
      {"insert before a later section", ten, "S15", {"/M15/", "0001=5;"},
       Crlf({"!T", "/M10/", "0001=1;", "/M15/", "0001=5;", "/M20/", "0001=2;"})},
      {"/M50/ sorts as /M90/", Crlf({"/M10/", "/M50/", "0001=5;"}), "S60", {"/M60/", "0001=6;"},
       Crlf({"/M10/", "/M60/", "0001=6;", "/M50/", "0001=5;"})},
      {"an equal key is not greater", Crlf({"/M10/", "/M50/", "0001=5;"}), "S90", {"/M90/", "0001=9;"},
       Crlf({"/M10/", "/M50/", "0001=5;", "/M90/", "0001=9;"})},
      {"last section appends", ten, "S90", {"/M90/"}, ten + Crlf({"/M90/"})},
      {"header with comment and blanks",
       Crlf({"/M10/   ! old", "0001=1;", "! inside", "", "0002=2;", "/M20/ ! next", "! outside", "", "x"}),
       "S10", {"/M10/", "0001=7;"},
       Crlf({"/M10/", "0001=7;", "/M20/ ! next", "! outside", "", "x"})},
      {"repeated header belongs to the section", Crlf({"/M10/", "0001=1;", "/M10/", "0002=2;", "/M20/"}),
       "S10", {"/M10/", "0001=7;"}, Crlf({"/M10/", "0001=7;", "/M20/"})},
      {"replace block", blocks, "B73", {"/M10/", "BLK=073;", "0001=z;"},
       Crlf({"!T", "/M10/", "SIZE=1;", "BLK=072;", "0001=a;", "BLK=073;", "0001=z;", "BLK=074;", "0001=c;",
             "/M20/", "0001=2;"})},
      {"insert block before a greater one",
       Crlf({"/M10/", "BLK=072;", "0001=a;", "BLK=074;", "0001=c;", "/M20/"}), "B73",
       {"/M10/", "BLK=073;", "0001=z;"},
       Crlf({"/M10/", "BLK=072;", "0001=a;", "BLK=073;", "0001=z;", "BLK=074;", "0001=c;", "/M20/"})},
      {"block at the end of its section", Crlf({"/M10/", "BLK=072;", "0001=a;", "/M20/", "0001=2;"}), "B73",
       {"/M10/", "BLK=073;", "0001=z;"},
       Crlf({"/M10/", "BLK=072;", "0001=a;", "BLK=073;", "0001=z;", "/M20/", "0001=2;"})},
      {"block at the end of the file", Crlf({"/M10/", "BLK=072;"}), "B73", {"/M10/", "BLK=073;"},
       Crlf({"/M10/", "BLK=072;", "BLK=073;"})},
      {"block of a missing section", Crlf({"/M05/", "/M20/"}), "B73", {"/M10/", "BLK=073;", "0001=z;"},
       Crlf({"/M05/", "/M10/", "BLK=073;", "0001=z;", "/M20/"})},
      // An earlier-sorting section after the block's: the walk leaves the
      // section there, not after the next one's entries.
      {"unsorted: block before an earlier section", Crlf({"/M10/", "BLK=072;", "/M05/", "BLK=073;", "0001=q;"}),
       "B73", {"/M10/", "BLK=073;", "0001=z;"},
       Crlf({"/M10/", "BLK=072;", "BLK=073;", "0001=z;", "/M05/", "BLK=073;", "0001=q;"})},
      {"unsorted: section after a later one is replaced in place",
       Crlf({"/M20/", "0001=2;", "/M10/", "0001=1;", "/M30/"}), "S10", {"/M10/", "0001=9;"},
       Crlf({"/M20/", "0001=2;", "/M10/", "0001=9;", "/M30/"})},
      {"unsorted: missing section before the first later one",
       Crlf({"/M30/", "0001=3;", "/M10/", "0001=1;"}), "S15", {"/M15/", "0001=5;"},
       Crlf({"/M15/", "0001=5;", "/M30/", "0001=3;", "/M10/", "0001=1;"})},
      {"unsorted blocks: the block is replaced in place",
       Crlf({"/M10/", "BLK=074;", "0001=c;", "BLK=073;", "0001=b;"}), "B73", {"/M10/", "BLK=073;", "0001=z;"},
       Crlf({"/M10/", "BLK=074;", "0001=c;", "BLK=073;", "0001=z;"})},
      {"block in a later run of its section is replaced there",
       Crlf({"/M10/", "BLK=072;", "0001=a;", "/M20/", "BLK=073;", "/M10/", "BLK=073;", "0001=b;", "/M30/"}), "B73",
       {"/M10/", "BLK=073;", "0001=z;"},
       Crlf({"/M10/", "BLK=072;", "0001=a;", "/M20/", "BLK=073;", "/M10/", "BLK=073;", "0001=z;", "/M30/"})},
      // Copies and spellings the load reads: every copy it sends is replaced.
      {"section held twice", Crlf({"/M15/;", "0001=000010;", "0005=000020;", "/M20/", "0001=1;", "/M15/",
                                   "0005=000030;"}),
       "S15", {"/M15/", "0001=000010;", "0005=000777;"},
       Crlf({"/M15/", "0001=000010;", "0005=000777;", "/M20/", "0001=1;", "/M15/", "0001=000010;",
             "0005=000777;"})},
      {"block spelled short", Crlf({"/M10/", "BLK=72;", "0001=a;", "BLK=73;", "0001=b;", "BLK=74;"}), "B73",
       {"/M10/", "BLK=073;", "0001=z;"}, Crlf({"/M10/", "BLK=72;", "0001=a;", "BLK=073;", "0001=z;", "BLK=74;"})},
      {"block line with entries", Crlf({"/M10/", "BLK=073;0001=b>c; !x", "0003=d;", "BLK=074;"}), "B73",
       {"/M10/", "BLK=073;", "0001=z;"}, Crlf({"/M10/", "BLK=073;", "0001=z;", "BLK=074;"})},
      {"block held twice", Crlf({"/M10/", "BLK=073;", "0001=b;", "/M20/", "/M10/", "BLK=73;", "0002=c;"}), "B73",
       {"/M10/", "BLK=073;", "0001=z;"},
       Crlf({"/M10/", "BLK=073;", "0001=z;", "/M20/", "/M10/", "BLK=073;", "0001=z;"})},
      {"missing block goes by number", Crlf({"/M10/", "BLK=9;", "BLK=100;"}), "B73", {"/M10/", "BLK=073;"},
       Crlf({"/M10/", "BLK=9;", "BLK=073;", "BLK=100;"})},
      {"a block line the load refuses, and a header, end the block",
       Crlf({"/M10/", "BLK=073;", "0001=b;", "BLK=;", "0001=q;", "/M10/", "BLK=073;", "0001=b;", "/M10/",
             "0002=q;"}),
       "B73", {"/M10/", "BLK=073;", "0001=z;"},
       Crlf({"/M10/", "BLK=073;", "0001=z;", "BLK=;", "0001=q;", "/M10/", "BLK=073;", "0001=z;", "/M10/",
             "0002=q;"})},
      {"LEN= block", Crlf({"/M20/", "LEN=01;", "0001=a;", "LEN=02;", "0001=b;"}), "L01",
       {"/M20/", "LEN=01;", "0001=x;"}, Crlf({"/M20/", "LEN=01;", "0001=x;", "LEN=02;", "0001=b;"})},
      {"missing file holds the list alone", "", "B73", {"/M10/", "BLK=073;", "0001=z;"},
       Crlf({"/M10/", "BLK=073;", "0001=z;"})},
      {"missing file, unknown key", "", "NOKEY", {"/M77/"}, Crlf({"/M77/"})},
      {"LF-only old file", "/M10/\n0001=1;\n/M20/\n0001=2;", "S10", {"/M10/"},
       Crlf({"/M10/", "/M20/", "0001=2;"})},
  };
  // Each row starts with no file, or with its before text. It writes the list under the key and
  // compares the whole file.
  for (const Row& r : rows) {
    std::string path = dir.path() + "W.CMD";
    ::unlink(path.c_str());
    if (!r.before.empty()) dir.Write("W.CMD", r.before);
    SectList list = r.list;
    EXPECT_EQ(CmdSect_Write(list, path, r.key), 0) << r.what;
    EXPECT_EQ(dir.Read("W.CMD"), r.after) << r.what;
  }
}

// Writing a block strips the header from the caller's list, so the list is changed through the
// reference.
TEST_F(CmdSect, StoringABlockDropsTheListsHeader) {
  std::string path = dir.Write("W.CMD", Crlf({"/M10/", "BLK=073;"}));
  SectList list{"/M10/", "BLK=073;", "0001=z;"};
  ASSERT_EQ(CmdSect_Write(list, path, "B73"), 0);
  EXPECT_EQ(list, (SectList{"BLK=073;", "0001=z;"}));
}

TEST_F(CmdSect, WriteFailuresLeaveTheFileAsItWas) {
  // The old text ends without a line end, so any rewrite, even of identical content, would show in
  // the comparison.
  const std::string old = Crlf({"!T", "/M10/", "0001=1;"}) + "tail without end";
  std::string path = dir.Write("W.CMD", old);
  struct Row {
    const char* what;
    const char* key;
    SectList list;
    bool failStore, failFetch;
    int want;
  } rows[] = {
      {"store fails", "S10", {"/M10/", "0001=2;"}, true, false, 9055},
      {"store of a block fails", "B73", {"/M10/", "BLK=073;"}, true, false, 9055},
      {"file cannot be read", "S10", {"/M10/", "0001=2;"}, false, true, 9015},
      {"empty list", "S10", {}, false, false, kCmdSectQuiet},
      {"unknown key", "NOKEY", {"/M10/"}, false, false, kCmdSectQuiet},
      {"key without header", "EMPTY", {"/M10/"}, false, false, kCmdSectQuiet},
  };
  // Store failures return 9055 and fetch failures return 9015. An empty list, an unknown key and a
  // key without a header return kCmdSectQuiet. In every case the file must stay byte for byte.
  for (const Row& r : rows) {
    CmdSect_Store = r.failStore ? [](const std::string&, std::string_view) { return EIO; } : fsys_Replace;
    CmdSect_Fetch = r.failFetch ? [](const std::string&, std::string&) { return false; } : fsys_ReadFile;
    SectList list = r.list;
    EXPECT_EQ(CmdSect_Write(list, path, r.key), r.want) << r.what;
    EXPECT_EQ(dir.Read("W.CMD"), old) << r.what;
  }
  // The real hooks are restored before the checks that follow.
  CmdSect_Store = fsys_Replace;
  CmdSect_Fetch = fsys_ReadFile;
  // A new file that cannot be stored: nothing is left behind.
  CmdSect_Store = [](const std::string&, std::string_view) { return ENOSPC; };
  SectList list{"/M10/"};
  EXPECT_EQ(CmdSect_Write(list, dir.path() + "NEW.CMD", "S10"), 9055);
  EXPECT_FALSE(dir.Exists("NEW.CMD"));
  CmdSect_Store = fsys_Replace;
  // Real failures: a folder in the file's place, a folder that is missing.
  dir.Write("DIR.CMD/x", "");
  EXPECT_EQ(CmdSect_Write(list, dir.path() + "DIR.CMD", "S10"), 9015);
  EXPECT_EQ(CmdSect_Write(list, dir.path() + "no/such/X.CMD", "S10"), 9055);
}

// Each cell set is built into lines under the ScreenTbl header (and block line, if any), written,
// read back and parsed into five cells. The all-"/" set writes only headers and reads back as all
// "/".
TEST_F(CmdSect, CellsRoundTripThroughTheFile) {
  const std::string v120(120, 'v');
  const std::vector<CellArray> sets = {
      {"/", "1", "2", "/", "4"},
      {"/", std::string(75, 'w'), "b", "/", "/"},
      {"/", "1", v120, "3", "4"},
      {"/", "/", "/", "/", "/"},
  };
  for (const char* key : {"S10", "B73"}) {
    for (const CellArray& cells : sets) {
      std::string path = dir.Write("R.CMD", Crlf({"!T", "/M10/", "BLK=072;", "0001=k;", "/M20/", "0001=2;"}));
      ScreenRec rec = ScreenTbl_Find(key);
      SectList list{rec.Header};
      if (!rec.SubHeader.empty()) list.push_back(rec.SubHeader + ";");
      DataLine_Build(list, 4, cells, 1, 4);
      ASSERT_EQ(CmdSect_Write(list, path, key), 0);
      SectList back;
      ASSERT_EQ(CmdSect_Read(path, key, back, 1), 0);
      CellArray got(5, "/");
      // Parsing starts after the header, and also after the block line for B73.
      for (size_t i = rec.SubHeader.empty() ? 1 : 2; i < back.size(); ++i) DataLine_Parse(back[i], got, 4);
      EXPECT_EQ(got, cells) << key;
      // The neighbouring section is untouched.
      EXPECT_NE(dir.Read("R.CMD").find("/M20/\r\n0001=2;\r\n"), std::string::npos);
    }
  }
}

}  // namespace
