// Register's rewrite: entry lines, the line walk over the old file (exact
// bytes), the replace and its failures, and the round trip through the reader.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <sys/resource.h>
#include <sys/stat.h>

#include "kv_edit/KvRead.h"
#include "kv_edit/KvWrite.h"
#include "platform/FileSys.h"
#include "tests/support/TempDir.h"

namespace {

// Lines ends every line with CR LF, the last one too, so {"a", "b"} gives "a\r\nb\r\n" and an
// empty list gives an empty string.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// The precision "%.4d" pads the number with zeros to four digits before the "=", so 1 gives
// "0001=" and 451 gives "0451="; 16 bytes hold any int with the "=" and the terminator.
std::string Idx(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%.4d=", i);
  return b;
}

// Concatenates n copies of s, so Repeat("32>", 2) is "32>32>"; an n of zero or less gives an empty
// string.
std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Each row pairs a section line with the number text it must give and the block key that number
// must give; malformed lines such as "/M1A/", "/M13" without its closing slash, "/M//" and "/"
// give no number, and no number gives no key.
TEST(KvEntries, SectionNumbersAndBlockKeys) {
  struct Row {
    const char* line;
    const char* no;
    const char* key;
  } rows[] = {{"/M13/", "130", "BLK="}, {"/M10/", "100", "BLK="}, {"/M18/", "180", "BLK="},
              {"/M19/", "190", ""},     {"/M2/", "20", "LEN="},   {"/M22/", "220", "LEN="},
              {"/M3/", "30", "LEN="},   {"/M31/", "310", "LEN="}, {"/M32/", "320", "LNO="},
              {"/M33/", "330", ""},     {"/M40/", "400", "LEN="}, {"/M7/", "70", "LEN="},
              {"/M72/", "720", "LEN="}, {"/M61/", "61", ""},      {"/M6/", "6", ""},
              {"/M1A/", "", ""},        {"/M13", "", ""},         {"/M//", "", ""},
              {"/", "", ""}};
  for (const Row& r : rows) {
    EXPECT_EQ(kv::Get_SectionNo(r.line), r.no) << r.line;
    // The key is looked up from the number derived from the line, not from the line itself, so a
    // wrong number also shows up as a wrong key.
    EXPECT_EQ(kv::Get_BlockKey(kv::Get_SectionNo(r.line)), r.key) << r.line;
  }
}

// Both arrays are indexed from 1, with index 0 left unused.
TEST(KvEntries, RegisterArraysAndNumberCheck) {
  std::vector<std::string> numbers(100), names(100);
  numbers[0] = "03#1234*";
  numbers[1] = "12345678901234567890";
  names[0] = Sjis("ｱｲ B");
  names[99] = "ABCDEFGHIJKL";  // beyond the 10th character nothing is taken
  std::vector<std::string> n = kv::NumberEntries(numbers), c = kv::NameEntries(names);
  // 100 rows of five four-character groups, plus the unused index 0: 501 entries.
  ASSERT_EQ(n.size(), 501u);
  // 100 rows of ten character codes, plus the unused index 0: 1001 entries.
  ASSERT_EQ(c.size(), 1001u);
  // Row 1 ("03#1234*") fills entries 1 to 5 in groups of four, with empty groups after its eight
  // characters; row 2's twenty digits fill entries 6 to 10 exactly.
  EXPECT_EQ(std::vector<std::string>(n.begin() + 1, n.begin() + 11),
            (std::vector<std::string>{"03#1", "234*", "", "", "", "1234", "5678", "9012", "3456", "7890"}));
  // Name entries are decimal byte codes: the two half-width kana are the single Shift-JIS bytes
  // 177 and 178, then space 32 and "B" 66, and the fifth position is padded with 32.
  EXPECT_EQ(std::vector<std::string>(c.begin() + 1, c.begin() + 6),
            (std::vector<std::string>{"177", "178", "32", "66", "32"}));
  // Entry 990 is the tenth code of row 99, whose name is empty, so an empty name gives 32 in every
  // position.
  EXPECT_EQ(c[990], "32");
  // Entries 991 and 1000 are the first and tenth characters of row 100: "A" (65) and "J" (74); "K"
  // and "L" leave no trace.
  EXPECT_EQ(c[991] + c[1000], "6574");

  // bad is the index of the first number with a character outside digits, "#" and "*", or -1 when
  // none has one; a leading space and full-width digits both count as bad.
  struct Row {
    std::vector<std::string> numbers;
    int bad;
  } rows[] = {
      {{"03#1234*", "", "*#0"}, -1},
      {{"", "12a"}, 1},
      {{std::string(20, '1') + "x"}, -1},  // only the first 20 characters count
      {{"1", "2", " 3"}, 2},
      {{Sjis("１２")}, 0},
      {{"?"}, 0},
  };
  // A failure is labelled with the row's last number.
  for (const Row& r : rows) EXPECT_EQ(kv::FirstBadNumber(r.numbers), r.bad) << r.numbers.back();
}

TEST(KvEntries, RunsAndEightyCharacterLines) {
  // The run starts at the first entry not equal to "DEFAULT" (index 3 here), takes the entries up
  // to the count joined by ">", and ends with ";"; the empty entry 4 leaves "a>".
  EXPECT_EQ(kv::Make_EntryRun({"", "DEFAULT", "DEFAULT", "a", ""}, 4), (std::vector<std::string>{"0003=a>;"}));
  // A "DEFAULT" after the run's start is written as it stands.
  EXPECT_EQ(kv::Make_EntryRun({"", "x", "DEFAULT"}, 2), (std::vector<std::string>{"0001=x>DEFAULT;"}));
  // When every entry from 1 to the count is "DEFAULT", no run is made at all.
  EXPECT_TRUE(kv::Make_EntryRun({"", "DEFAULT", "DEFAULT"}, 2).empty());

  // In the first row, runs numbered 0, runs whose index is not a number and runs without "=" are
  // dropped. A 78-character value already fills a line, so "bb" starts a new line numbered by its
  // own position, 0002. A short index such as "7" is padded to four digits.
  std::string a78(78, 'a'), x90(90, 'x');
  struct Row {
    std::vector<std::string> runs, lines;
  } rows[] = {
      {{"0000=a;", "abc=1;", "no equals", "0002=b;"}, {"0002=b;"}},
      {{"0001=" + x90 + ";"}, {"0001=" + x90 + ";"}},  // one value stands alone, however long
      {{"0001=" + a78 + ">bb;"}, {"0001=" + a78 + ";", "0002=bb;"}},
      {{"7=a>b;"}, {"0007=a>b;"}},
  };
  // A failure is labelled with the row's first run.
  for (const Row& r : rows) EXPECT_EQ(kv::Wrap_EntryLines(r.runs), r.lines) << r.runs[0];

  // 500 empty groups: 75 fit on a line of 80.
  std::vector<std::string> lines =
      kv::Wrap_EntryLines(kv::Make_EntryRun(kv::NumberEntries(std::vector<std::string>(100)), 500));
  // Each full line is "NNNN=" (5) plus 75 empty values joined by 74 ">" plus ";", exactly 80
  // bytes.
  std::vector<std::string> want;
  // Six full lines cover entries 1 to 450, starting at 1, 76, 151, 226, 301 and 376.
  for (int k = 0; k < 6; ++k) want.push_back(Idx(1 + 75 * k) + std::string(74, '>') + ";");
  // The last 50 entries, 451 to 500, need only 49 separators.
  want.push_back(Idx(451) + std::string(49, '>') + ";");
  EXPECT_EQ(lines, want);

  // 1000 blanks: 25 codes "32" to a line.
  lines = kv::Wrap_EntryLines(kv::Make_EntryRun(kv::NameEntries(std::vector<std::string>(100)), 1000));
  // A "32" value takes 2 bytes, so 5 + 25 × 2 + 24 separators + 1 = 80; 1000 entries make 40
  // lines.
  ASSERT_EQ(lines.size(), 40u);
  // Line k starts at entry 1 + 25k.
  for (int k = 0; k < 40; ++k) EXPECT_EQ(lines[k], Idx(1 + 25 * k) + Repeat("32>", 24) + "32;");
}

// Builds 100 rows that vary in length, then checks that every wrapped line fits in 80 bytes and
// that every row reads back through Parse_EntryLine.
TEST(KvEntries, FullNumbersReadBackWithLinesOfAtMost80) {
  const std::string chars = "0123456789#*";
  std::vector<std::string> numbers(100), names(100);
  for (int r = 0; r < 100; ++r) {
    // r % 21 gives lengths from 0 to 20, every possible number length, cycling through the twelve
    // number characters.
    for (int i = 0; i < r % 21; ++i) numbers[r] += chars[(r + i) % chars.size()];
    for (int i = 0; i < r % 11; ++i) {
      // 32 + x % 93 stays within codes 32 to 124; code 32 itself is replaced by "x".
      int code = 32 + (r * 7 + i * 13) % 93;
      names[r] += static_cast<char>(code == 32 ? 'x' : code);
    }
    // Every fifth non-empty name ends with a byte from 161 to 223 (161 + 62 at most), so the kana
    // range is exercised as well.
    if (r % 5 == 0 && !names[r].empty()) names[r].back() = static_cast<char>(161 + r % 63);
  }
  // The arrays are larger than the 501 and 1001 entries the wraps fill; Parse_EntryLine is given
  // their highest index, 600 and 1200.
  std::vector<std::string> tel(601), kana(1201);
  // Each tuple carries a block's entries, its count and the array to parse into, so both blocks go
  // through the same wrap and parse path.
  for (auto [entries, count, arr] :
       {std::tuple{kv::NumberEntries(numbers), 500, &tel}, std::tuple{kv::NameEntries(names), 1000, &kana}}) {
    for (const std::string& l : kv::Wrap_EntryLines(kv::Make_EntryRun(entries, count))) {
      EXPECT_LE(l.size(), 80u) << l;
      ASSERT_TRUE(kv::Parse_EntryLine(l, *arr, static_cast<int>(arr->size()) - 1)) << l;
    }
  }
  // The rows are read back 1-based and compared with the 0-based source vectors.
  for (int r = 1; r <= 100; ++r) {
    EXPECT_EQ(kv::NumberOfRow(tel, r), numbers[r - 1]) << r;
    EXPECT_EQ(kv::NameOfRow(kana, r), names[r - 1]) << r;
  }
}

// Minimal lists to write: a section line, a block line and one entry line, which also appear as
// the expected output.
const std::vector<std::string> kNameList = {"/M10/", "BLK=073;", "0001=70>71;"};
const std::vector<std::string> kTelList = {"/M13/", "BLK=050;", "0001=03#1>234*;"};

// Each row gives a list, an old text and the exact bytes RewriteText must return. Lines inside a
// replaced block lose their comments while section lines keep theirs, and output lines end in CR
// LF. A missing section is placed by comparing section numbers as text, so "20" comes after "130".
TEST(KvRewrite, GoldenFiles) {
  struct Row {
    const char* what;
    std::vector<std::string> list;
    std::string old, want;
  } rows[] = {
      {"block replaced in place; comments inside it go, the other block line loses its comment",
       kNameList,
       Lines({Sjis("!本社"), "/M10/", "BLK=001;", "0001=30;", Sjis("BLK=073; ! 名前"), "0001=65>66;",
              Sjis("! 古い"), "", "0011=67;", "BLK=074;", "0001=1;", Sjis("/M13/ ! 発信"),
              Sjis("BLK=050;  ! 番号"), "0001=1111;", "/M20/", "LEN=01; ! keep"}),
       Lines({Sjis("!本社"), "/M10/", "BLK=001;", "0001=30;", "BLK=073;", "0001=70>71;", "BLK=074;",
              "0001=1;", Sjis("/M13/ ! 発信"), "BLK=050;", "0001=1111;", "/M20/", "LEN=01; ! keep"})},
      {"header with a comment is the section", kTelList,
       Lines({"/M10/", "BLK=073;", "0001=65;", Sjis("/M13/ ! 発信"), Sjis("BLK=050; ! 番号"), "0001=1111>2222;",
              "0006=3333;", "/M20/"}),
       Lines({"/M10/", "BLK=073;", "0001=65;", Sjis("/M13/ ! 発信"), "BLK=050;", "0001=03#1>234*;", "/M20/"})},
      {"missing block before the later block line", kNameList,
       Lines({"/M10/", "BLK=001;", "0001=30;", "BLK=074;", "0001=1;", "/M13/"}),
       Lines({"/M10/", "BLK=001;", "0001=30;", "BLK=073;", "0001=70>71;", "BLK=074;", "0001=1;", "/M13/"})},
      {"missing block at the section's end", kNameList, Lines({"/M10/", "BLK=001;", "0001=30;", "/M13/", "x"}),
       Lines({"/M10/", "BLK=001;", "0001=30;", "BLK=073;", "0001=70>71;", "/M13/", "x"})},
      {"block only in a later section: written into its own", kTelList,
       Lines({"/M13/", "/M20/", "BLK=050;", "0001=1111;"}),
       Lines({"/M13/", "BLK=050;", "0001=03#1>234*;", "/M20/", "BLK=050;", "0001=1111;"})},
      {"missing section before /M2/ (20 after 130 as text)", kTelList,
       Lines({"!t", "/M10/", "BLK=073;", "0001=65;", "/M2/", "LEN=01;"}),
       Lines({"!t", "/M10/", "BLK=073;", "0001=65;", "/M13/", "BLK=050;", "0001=03#1>234*;", "/M2/", "LEN=01;"})},
      {"missing section at the end", kTelList, Lines({"/M10/", "/M12/", "/M129/"}),
       Lines({"/M10/", "/M12/", "/M129/", "/M13/", "BLK=050;", "0001=03#1>234*;"})},
      {"missing section before the first greater one only", kNameList, Lines({"/M01/", "/M13/", "/M11/"}),
       Lines({"/M01/", "/M10/", "BLK=073;", "0001=70>71;", "/M13/", "/M11/"})},
      {"empty file", kTelList, "", Lines({"/M13/", "BLK=050;", "0001=03#1>234*;"})},
      {"line ends become CR LF, bytes stay", kTelList,
       std::string("a\nb\r\n\x81\x40\xff x\r\nc\rd\r\n/M13/\nBLK=050;\n0001=1;\n/M20/\r\nlast"),
       std::string("a\r\nb\r\n\x81\x40\xff x\r\nc\r\nd\r\n/M13/\r\nBLK=050;\r\n0001=03#1>234*;\r\n/M20/\r\nlast\r\n")},
      {"sections after the block are kept", kTelList,
       Lines({"/M13/", "BLK=050;", "0001=1;", "/SPD/", "NO=000>DATA=0312<A>", Sjis("/DIR/ ! 内線"),
              "NO=201>NAME=B>"}),
       Lines({"/M13/", "BLK=050;", "0001=03#1>234*;", "/SPD/", "NO=000>DATA=0312<A>", Sjis("/DIR/ ! 内線"),
              "NO=201>NAME=B>"})},
      {"missing block inside its own section, not after the speed dials", kNameList,
       Lines({"/M10/", "BLK=001;", "0001=30;", "/SPD/", "NO=000>DATA=0312<A>", "/DIR/", "NO=201>NAME=B>"}),
       Lines({"/M10/", "BLK=001;", "0001=30;", "BLK=073;", "0001=70>71;", "/SPD/", "NO=000>DATA=0312<A>",
              "/DIR/", "NO=201>NAME=B>"})},
      {"a block after a greater block line is replaced where it stands", kTelList,
       Lines({"/M13/", "BLK=090;", "0001=9;", "BLK=050;", "0001=1111;", "/M20/"}),
       Lines({"/M13/", "BLK=090;", "0001=9;", "BLK=050;", "0001=03#1>234*;", "/M20/"})},
      {"a block in a later run of its section is replaced there", kTelList,
       Lines({"/M13/", "BLK=001;", "0001=3;", "/M20/", "BLK=050;", "0001=2;", "/M13/ ! again", "BLK=051;",
              "BLK=050; ! x", "0001=1111;", "/SPD/"}),
       Lines({"/M13/", "BLK=001;", "0001=3;", "/M20/", "BLK=050;", "0001=2;", "/M13/ ! again", "BLK=051;",
              "BLK=050;", "0001=03#1>234*;", "/SPD/"})},
      {"a block held twice: each copy gets the list, since the load sends both", kTelList,
       Lines({"/M13/", "BLK=050;", "0001=1;", "/M13/", "BLK=050;", "0001=2;"}),
       Lines({"/M13/", "BLK=050;", "0001=03#1>234*;", "/M13/", "BLK=050;", "0001=03#1>234*;"})},
      {"copies in two runs and spelled short, the lines between them kept", kTelList,
       Lines({"/M13/", "BLK=050;", "0001=0312>3456;", "/M15/", "0001=1;", "/M13/ ! again", "BLK=50; !x",
              "0001=0399>1111;", "BLK=051;", "0001=5;", "BLK =\t50;0002=7;", "/M20/"}),
       Lines({"/M13/", "BLK=050;", "0001=03#1>234*;", "/M15/", "0001=1;", "/M13/ ! again", "BLK=050;",
              "0001=03#1>234*;", "BLK=051;", "0001=5;", "BLK=050;", "0001=03#1>234*;", "/M20/"})},
      {"a block line spelled short is the block, replaced in place", kNameList,
       Lines({"/M10/", "BLK=001;", "0001=30;", "BLK=73; ! n", "0001=65;", "BLK=074;", "/M13/"}),
       Lines({"/M10/", "BLK=001;", "0001=30;", "BLK=073;", "0001=70>71;", "BLK=074;", "/M13/"})},
      {"a missing block goes after the blocks numbered below it", kNameList,
       Lines({"/M10/", "BLK=1;", "0001=30;", "BLK=100;", "0001=1;"}),
       Lines({"/M10/", "BLK=1;", "0001=30;", "BLK=073;", "0001=70>71;", "BLK=100;", "0001=1;"})},
      {"a block of another key's spelling ends the copy", {"/M20/", "LEN=01;", "0001=5;"},
       Lines({"/M20/", "LEN=1;", "0001=1;", "0002=2;", "LEN=02;", "0001=3;"}),
       Lines({"/M20/", "LEN=01;", "0001=5;", "LEN=02;", "0001=3;"})},
      {"a header with a \";\" is the section: its block is replaced where it stands", kTelList,
       Lines({"/M10/", "BLK=073;", "0001=65;", "/M13/;", "BLK=050;", "0001=1111;", "/M20/"}),
       Lines({"/M10/", "BLK=073;", "0001=65;", "/M13/;", "BLK=050;", "0001=03#1>234*;", "/M20/"})},
      {"a header after a tab is the section, also as the block's owner", kNameList,
       Lines({"\t/M10/; !n", "BLK=073; !x", "0001=65;", "/M13/"}),
       Lines({"\t/M10/; !n", "BLK=073;", "0001=70>71;", "/M13/"})},
      {"a section the file holds after a greater one is not written again", kNameList,
       Lines({"/M9/", "1=1;", "/M10/;", "BLK=073;", "0001=65;"}),
       Lines({"/M9/", "1=1;", "/M10/;", "BLK=073;", "0001=70>71;"})},
      {"a section without blocks is replaced whole", {"/M61/", "1=2;"},
       Lines({"/M60/", "/M61/", "1=1;", "! gone", "/M62/", "2=2;"}),
       Lines({"/M60/", "/M61/", "1=2;", "/M62/", "2=2;"})},
      {"a section without blocks held twice is replaced in both runs", {"/M61/", "1=2;"},
       Lines({"/M61/", "1=1;", "/M62/", "/M61/", "3=3;", "/M61/ !again", "4=4;", "/M63/"}),
       Lines({"/M61/", "1=2;", "/M62/", "/M61/", "1=2;", "/M63/"})},
      {"a section without blocks ends at any section line", {"/M61/", "1=2;"},
       Lines({"/M61/", "1=1;", "/SPD/", "NO=000>DATA=1<>"}), Lines({"/M61/", "1=2;", "/SPD/", "NO=000>DATA=1<>"})},
  };
  // A failure is labelled with the row's description.
  for (const Row& r : rows) EXPECT_EQ(kv::RewriteText(r.old, r.list), r.want) << r.what;
}

TEST(KvRewrite, RewrittenFileReadsBack) {
  // Whatever the old layout, the reader finds what Register wrote.
  const std::string layouts[] = {
      Lines({"/M13/ ! x", "/M20/", "BLK=050;", "0001=9;"}),
      Lines({" /M13/", "BLK=051;", "0001=1;", "BLK=050;", "0001=9;"}),
      Lines({"/M13/", "/M13/", "BLK=050;", "0001=9;"}),
      Lines({"\t/M13/;", "BLK=050;", "0001=9;"}),
      Lines({"/M20/", "BLK=050;", "0001=9;"}),
      Lines({"/M13/", "BLK=50;", "0001=9;", "/M13/", "BLK=050;", "0003=9;"}),
      std::string("\xff\xfe\x00/M13\r\n", 9),
  };
  // The last layout is nine bytes long with an embedded NUL, kept by the length argument to
  // std::string.
  for (const std::string& old : layouts) {
    std::string text = kv::RewriteText(old, kTelList);
    // A fresh folder for each layout, so no file carries over from one layout to the next.
    TempDir d;
    std::string p = d.Write("f.cmd", text);
    std::vector<std::string> tel(601);
    int count = 0;
    // Read_SectionBlock signals success with an empty message.
    ASSERT_EQ(kv::Read_SectionBlock(p, kv::kTelSection, kv::kTelBlock, tel, 600, count), "");
    // count starts at 0 and must be 1 after this single read.
    EXPECT_EQ(count, 1) << old;
    // Row 1 reads back whole from its four-character groups.
    EXPECT_EQ(kv::NumberOfRow(tel, 1), "03#1234*") << old;
  }
}

// The same file with CR LF, LF, CR alone (an old editor's) or CR CR LF (a
// CR LF file converted once more) as line ends: both blocks read alike, and
// Register writes the same bytes, each section once and no blank line.
TEST(KvRewrite, LineEndTwinsReadAndRegisterAlike) {
  // The sample is found under ORVO_SOURCE_DIR, or under the current directory when it is not set.
  const char* src = std::getenv("ORVO_SOURCE_DIR");
  std::string sample;
  ASSERT_TRUE(fsys::ReadFile(std::string(src ? src : ".") + "/sample/KV_EDIT/data/PrgSetAll.DAT", sample));
  // The sample must use CR LF, since the loop below splits on it.
  ASSERT_NE(sample.find("/M13/\r\n"), std::string::npos);
  TempDir d;
  std::string written[4];
  const char* ends[] = {"\r\n", "\n", "\r", "\r\r\n"};
  for (int e = 0; e < 4; ++e) {
    std::string text;
    // to is the next CR LF or the end of the sample, and from steps two bytes past it, so "a\r\nb"
    // gives the pieces "a" and "b", each given the chosen ending; a CR LF at the very end ends the
    // loop with no empty piece.
    for (size_t from = 0, to; from < sample.size(); from = to + 2) {
      to = std::min(sample.find("\r\n", from), sample.size());
      text += sample.substr(from, to - from) + ends[e];
    }
    std::string p = d.Write("twin.dat", text);
    // One extra slot, since the entries are indexed from 1.
    std::vector<std::string> tel(kv::kTelArrayMax + 1), kana(kv::kKanaArrayMax + 1);
    int count = 0;
    ASSERT_EQ(kv::Read_SectionBlock(p, kv::kNameSection, kv::kNameBlock, kana, kv::kKanaArrayMax, count), "");
    ASSERT_EQ(kv::Read_SectionBlock(p, kv::kTelSection, kv::kTelBlock, tel, kv::kTelArrayMax, count), "");
    // The same count variable runs through both reads and ends at 2.
    EXPECT_EQ(count, 2) << e;
    std::vector<std::string> numbers, names;
    // Rows 1 to kRows become 0-based vectors, the shape Register_Blocks takes.
    for (int r = 1; r <= kv::kRows; ++r) {
      numbers.push_back(kv::NumberOfRow(tel, r));
      names.push_back(kv::NameOfRow(kana, r));
    }
    // numbers[1] is row 2 and names[0] is row 1 of the sample.
    EXPECT_EQ(numbers[1] + names[0], "0663211234" + Sjis("ﾔﾏﾀﾞ ﾀﾛｳ")) << e;
    ASSERT_EQ(kv::Register_Blocks(p, numbers, names), "");
    written[e] = d.Read("twin.dat");
    // Every line-end variant must give the bytes the CR LF variant gave.
    EXPECT_EQ(written[e], written[0]) << e;
  }
  // The first and last occurrences coincide, so none of these lines appears twice.
  for (const char* once : {"/M10/", "/M13/", "BLK=073;", "BLK=050;", "/M20/"})
    EXPECT_EQ(written[0].find(once), written[0].rfind(once)) << once;
}

TEST(KvReplace, FileStaysOnEveryFailure) {
  TempDir d;
  std::string msg;
  const std::string old = Lines({"!t", "/M13/", "BLK=050;", "0001=1111;"});

  // A file that does not exist is made of the list alone.
  EXPECT_TRUE(kv::Replace_SectionBlock(d.path() + "new.cmd", kTelList, msg));
  // d.path() ends with a separator, so names are appended directly.
  EXPECT_EQ(d.Read("new.cmd"), Lines({"/M13/", "BLK=050;", "0001=03#1>234*;"}));
  // A missing parent folder gives "3002", the same message a read-only file gives below.
  EXPECT_FALSE(kv::Replace_SectionBlock(d.path() + "no/such/dir.cmd", kTelList, msg));
  EXPECT_EQ(msg, "3002");

  // Nothing to write: no message, no change.
  std::string p = d.Write("f.cmd", old);
  // An empty list is refused with an empty message, which also clears the "3002" left in msg.
  EXPECT_FALSE(kv::Replace_SectionBlock(p, {}, msg));
  EXPECT_EQ(msg, "");
  // A list headed by "/MX/" is likewise refused without a message.
  EXPECT_FALSE(kv::Replace_SectionBlock(p, {"/MX/", "BLK=050;"}, msg));
  EXPECT_EQ(msg, "");
  EXPECT_EQ(d.Read("f.cmd"), old);

  // Read-only by its mode bits (root could still write it).
  ::chmod(p.c_str(), 0444);
  // Writing is refused by the 0444 mode, with "3002".
  EXPECT_FALSE(kv::Replace_SectionBlock(p, kTelList, msg));
  EXPECT_EQ(msg, "3002");
  EXPECT_EQ(d.Read("f.cmd"), old);
  struct stat st;
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  // The failed replace leaves the mode bits as they were; 07777 keeps the permission and special
  // bits.
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  ::chmod(p.c_str(), 0640);

  // A write that fails half way: the file size limit stops the new text.
  std::string big = old + Lines({"/M20/"}) + std::string(3000, 'x') + "\r\n";
  // The starting file is about 3 KB, under the 4096-byte limit set below.
  p = d.Write("f.cmd", big);
  auto before = std::filesystem::directory_iterator(d.path());
  // The folder's entries are counted before the replace, to compare with the count after it.
  size_t files = std::distance(before, std::filesystem::directory_iterator());
  std::vector<std::string> longList = {"/M13/", "BLK=050;"};
  // One hundred lines of 80 bytes plus CR LF give more than 8 KB, well over the limit.
  for (int i = 0; i < 100; ++i) longList.push_back(Idx(1 + 15 * i) + Repeat("1234>", 14) + "1234;");
  struct rlimit saved;
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // With SIGXFSZ ignored, going past the limit makes the write fail instead of ending the process.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered, so saved can restore it afterwards.
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The limit and the signal handler are restored before any assertion, so a failing check cannot
  // leave them in place.
  bool ok = kv::Replace_SectionBlock(p, longList, msg);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  // A failure part-way through the write gives "3004", not the "3002" of a file that cannot be
  // opened for writing.
  EXPECT_EQ(msg, "3004");
  EXPECT_EQ(d.Read("f.cmd"), big);
  EXPECT_EQ(size_t(std::distance(std::filesystem::directory_iterator(d.path()), std::filesystem::directory_iterator())),
            files);  // no temporary file left behind
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  // The 0640 mode set earlier survives the failed write.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A success keeps the mode as well.
  EXPECT_TRUE(kv::Replace_SectionBlock(p, kTelList, msg));
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  std::string head = Lines({"!t", "/M13/", "BLK=050;", "0001=03#1>234*;", "/M20/"});
  // Only the head is compared: the block is replaced and "/M20/" follows it directly.
  EXPECT_EQ(d.Read("f.cmd").substr(0, head.size()), head);
}

TEST(KvReplace, RegisterWritesNumbersThenNames) {
  TempDir d;
  std::string p = d.Write("f.cmd", Lines({"!t", "/M10/", "BLK=073;", "0001=65;", "/M13/", "BLK=050;",
                                          "0001=1;", "/M20/"}));
  std::vector<std::string> empty(100);
  // All rows empty in both arrays; an empty string means both blocks were written.
  ASSERT_EQ(kv::Register_Blocks(p, empty, empty), "");
  std::string want = Lines({"!t", "/M10/", "BLK=073;"});
  // The name block of blanks, wrapped as in the test of eighty-character lines.
  for (int k = 0; k < 40; ++k) want += Idx(1 + 25 * k) + Repeat("32>", 24) + "32;\r\n";
  want += Lines({"/M13/", "BLK=050;"});
  // The number block of empty groups, wrapped the same way.
  for (int k = 0; k < 6; ++k) want += Idx(1 + 75 * k) + std::string(74, '>') + ";\r\n";
  want += Idx(451) + std::string(49, '>') + ";\r\n" + Lines({"/M20/"});
  EXPECT_EQ(d.Read("f.cmd"), want);

  // The number block fails: the name block is not attempted.
  std::string ro = d.Write("ro.cmd", Lines({"/M10/", "BLK=073;", "0001=65;"}));
  ::chmod(ro.c_str(), 0400);
  // The file has no /M13/, and writing it is refused with "3002"; the name block the file does
  // hold is left alone.
  EXPECT_EQ(kv::Register_Blocks(ro, empty, empty), "3002");
  // The read-only file keeps its bytes.
  EXPECT_EQ(d.Read("ro.cmd"), Lines({"/M10/", "BLK=073;", "0001=65;"}));
}

}  // namespace
