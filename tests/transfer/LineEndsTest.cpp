// Every reader of the programs' text files takes CR LF, LF and CR alone as
// line ends: a file written by an old editor reads as its CR LF twin.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "link/ConnSettings.h"
#include "link/EnvNew_Unit.h"
#include "shell/CsvSplit_Unit.h"
#include "shell/Global_Unit.h"
#include "shell/MsgFile.h"
#include "shell/TextLines.h"
#include "transfer/LErr_Data.h"
#include "tests/support/TempDir.h"
#include "transfer/Control_Unit.h"
#include "transfer/FSel_Data.h"

namespace {

// Each item gets a "|" after it, so empty items stay visible: {"a", "", "b"} gives "a||b|", one
// empty item gives "|" and an empty list gives "".
template <typename List>
std::string Joined(const List& v) {
  std::string s;
  for (const std::string& x : v) s += x + "|";
  return s;
}

// path without the folder in front of it.
std::string Below(const TempDir& d, const std::string& path) {
  // On a prefix match only the rest is kept, e.g. "/tmp/x/data/" under "/tmp/x/" gives "data/";
  // otherwise the full path comes back marked, so the mismatch shows where the file went.
  return path.compare(0, d.path().size(), d.path()) == 0 ? path.substr(d.path().size()) : "not below: " + path;
}

const char* EndName(std::string_view end) {
  // Any other spelling falls to "CR CR LF", which is right only because the loop below uses just
  // these four ends.
  return end == "\n" ? "LF" : end == "\r" ? "CR" : end == "\r\n" ? "CR LF" : "CR CR LF";
}

// Each case writes its files once per line end, and read must yield the same expected string for
// all four ends.
struct ReaderCase {
  const char* what;
  std::vector<std::pair<const char*, std::vector<std::string>>> files;  // name, lines
  std::function<std::string(const TempDir&)> read;
  std::string expected;
};

TEST(LineEnds, EveryReaderTakesCrLfLfAndCrAlone) {
  // envB differs from env only by the "B" in its ninth field, which the settings-form case expects
  // back as the modem kind.
  const std::string env = "CONTROL.DAT,,/x/scr,1,2,1,1,05,,07,08,09,AT&F|E1,ATD,,+++,ATH,0,03,02,11000,12000";
  const std::string envB = "CONTROL.DAT,,/x/scr,1,2,1,1,05,B,07,08,09,AT&F|E1,ATD,,+++,ATH,0,03,02,11000,12000";
  const ReaderCase cases[] = {
      {"MSGDLG.DAT",
       {{"MSGDLG.DAT", {"J0001=a,b,1,0", "J0501=Cap,Text$(CR)two,1,1", "J0502=x,y,1,0"}}},
       [](const TempDir& d) {
         // The "$(CR)" in the record comes back as "\r\n" in the text whatever line end the file
         // itself uses.
         MsgDlgContent m = MsgDlg_Load(d.path() + "MSGDLG.DAT", "0501", false);
         return m.caption + "|" + m.text + "|" + std::to_string(m.ok) + std::to_string(m.cancel);
       },
       "Cap|Text\r\ntwo|11"},
      {"INPDLG.DAT",
       {{"INPDLG.DAT", {"J1201=a,b,c,1,,,1,1", "J1401=Cap,Text,Label,40,,\\,1,1"}}},
       [](const TempDir& d) {
         InpDlgContent p = InpDlg_Load(d.path() + "INPDLG.DAT", "1401");
         return p.label + "|" + std::to_string(p.maxLength) + "|" + p.forbiddenChars + "|" + std::to_string(p.cancel);
       },
       "Label|40|\\|1"},
      {"phone-book CSV",
       {{"book.csv", {"\"name\",\"reading\"", "a,\"b,c\"", "", "d,e"}}},
       [](const TempDir& d) {
         TCsvSplit csv;
         std::string s;
         // A file that does not open returns "", which never equals expected, so it fails as a
         // mismatch.
         if (!csv.Open(d.path() + "book.csv")) return s;
         std::vector<std::string> f;
         while (!csv.Eof() && csv.ReadLine(f)) s += Joined(f) + "/";
         return s;
       },
       "name|reading|/a|b,c|//d|e|/"},
      {"Orvo.Inf",
       {{"Orvo.Inf", {"1", "x"}}},
       [](const TempDir& d) {
         // SystemType starts at 7 so that the "1" in the expected "11" can only come from the
         // file; the globals are put back after the loop.
         ProgramDir = d.path();
         SystemType = 7;
         const bool ok = Common_ReadSystemType();
         return std::to_string(ok) + std::to_string(SystemType);
       },
       "11"},
      {"ENVIRON.DAT and CONNECT.DAT at connecting",
       {{"ENVIRON.DAT", {env}}, {"CONNECT.DAT", {"0,4,0,0,n,,"}}},
       [](const TempDir& d) {
         ProgramDir = d.path();
         ConnKeptLists kept;
         // CONNECT.DAT's line ends in two empty fields; a CR left on the line would make the last
         // one "\r" and break the expected "||".
         int r = Conn_ReadSettings(kept);
         return std::to_string(r) + "|" + std::to_string(UdpOwnPort) + "|" + Joined(kept.connect);
       },
       "0|12000|0|4|0|0|n|||"},
      {"ENVIRON.DAT, MODEM.INF and USER.INF for the settings form",
       {{"ENVIRON.DAT", {envB}}, {"MODEM.INF", {"A,ATZ,ATD,,+++,ATH", "B,AT&F|E1,ATD,,+++,ATH", "C,,,,,"}},
        {"USER.INF", {"dealer"}}},
       [](const TempDir& d) {
         ProgramDir = d.path();
         EnvSettings s;
         Env_Init(s);
         // In the expected text the "|" stored inside a modem command reads back as ",", and kind
         // C has empty commands.
         std::string out = s.field[ENV_MODEM_KIND] + "|" + s.field[ENV_UDP_OWN_PORT] + "|" + s.userName;
         for (const ModemKind& k : s.modems.kinds) out += "|" + k.name + "=" + k.initCmd + k.hangUpCmd2;
         return out;
       },
       "B|12000|dealer|A=ATZATH|B=AT&F,E1ATH|C="},
      {"ENVIRON.DAT for the selection form and the error viewer",
       {{"ENVIRON.DAT", {"CONTROL.DAT,data" + env.substr(env.find(",/x/"))}}, {"data/USER.INF", {"dealer", "x"}}},
       [](const TempDir& d) {
         ProgramDir = d.path();
         FSel_Data sel(0);
         int r = Environ_Read(sel);
         return std::to_string(r) + "|" + ControlFileName + "|" + Below(d, sel.dataFolder) + "|" + sel.userName + "|" +
                Below(d, lerr::EnvFolder());
       },
       "0|CONTROL.DAT|data/|dealer|data/"},
      {"USER.INF",
       {{"USER.INF", {"dealer", "rest"}}},
       [](const TempDir& d) {
         std::string name;
         const bool ok = UsrFile_Read(d.path(), name);
         return std::to_string(ok) + name + "|";
       },
       "1dealer|"},
      {"CONTROL.DAT",
       {{"CONTROL.DAT", {"!c", "@Part one;P1", "@Part two;P2", "@Part three;P3", "/A/NO=2;", "X;NB=1(N=2);", "\\N"}}},
       [](const TempDir& d) {
         ProgramDir = d.path();
         ControlFileName = "CONTROL.DAT";
         int r = Ctl_File_Read();
         std::string s = std::to_string(r) + "|" + std::to_string(Ctl_MenuCount) + "|" + std::to_string(Ctl_ItemCount);
         Ctl_Def_Free();
         FSel_Data sel(0);
         // The parts are read after the control definitions are freed; each part's file name gets
         // ".DAT", so "P1" reads as "P1.DAT".
         s += "|" + std::to_string(PartList_Read(sel));
         for (const FSel_Entry& p : sel.parts) s += "|" + p.name + "=" + p.fileName;
         return s;
       },
       "0|1|1|0|Part one=P1.DAT|Part two=P2.DAT|Part three=P3.DAT"},
  };
  // The cases set these globals; EXPECT_EQ never leaves the loop early, so the restore below
  // always runs.
  const std::string savedDir = ProgramDir, savedControl = ControlFileName;
  const int savedType = SystemType;
  for (const ReaderCase& c : cases) {
    for (const char* end : {"\r\n", "\n", "\r", "\r\r\n"}) {
      // A fresh folder for every case and end, so no file of one run is read by the next.
      TempDir d;
      for (const auto& [name, lines] : c.files) {
        std::string content;
        // The last line gets its end too, as an editor writes it.
        for (const std::string& l : lines) content += l + end;
        d.Write(name, content);
      }
      EXPECT_EQ(c.read(d), c.expected) << c.what << " with " << EndName(end);
    }
  }
  ProgramDir = savedDir;
  ControlFileName = savedControl;
  SystemType = savedType;
}

// The splitter's functions agree on every spelling of a line end: the whole
// split, the walk, the first line, the final line end dropped, and a file
// read line by line (with and without its byte bound).
TEST(LineEnds, SplitterWalkAndFileReadAgree) {
  const std::string x15(15, 'x'), y20(20, 'y');
  struct Row {
    std::string content;
    std::vector<std::string> lines;
    // The content with only its last line end taken off: "a\r\r" loses one CR and keeps "a\r".
    std::string lessFinalEnd;
  } rows[] = {
      {"a\r\nb\r\n", {"a", "b"}, "a\r\nb"},
      {"a\r\r\nb\r\r\n", {"a", "b"}, "a\r\r\nb"},
      {"a\r\r\r\nb", {"a", "b"}, "a\r\r\r\nb"},
      {"\r\r\n", {""}, ""},
      {"a\r\rb", {"a", "", "b"}, "a\r\rb"},  // CRs without an LF: each ends a line
      {"a\r\r", {"a", ""}, "a\r"},
      {"\r\r\r", {"", "", ""}, "\r\r"},
      {"a\n\r\nb\n", {"a", "", "b"}, "a\n\r\nb"},  // a real empty line stays
      {"a\n\rb\r", {"a", "", "b"}, "a\n\rb"},
      {"a\r\n\r\r\n\r\nb", {"a", "", "", "b"}, "a\r\n\r\r\n\r\nb"},
      // Line ends that straddle the sixteen-byte steps of the search.
      {x15 + "\r\r\n" + y20 + "\r\r\r\r\n" + x15, {x15, y20, x15}, x15 + "\r\r\n" + y20 + "\r\r\r\r\n" + x15},
      {y20 + std::string(30, '\r') + "\n" + x15 + "\r", {y20, x15}, y20 + std::string(30, '\r') + "\n" + x15},
      {"", {}, ""},
  };
  TempDir d;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.content));
    EXPECT_EQ(TextLines_Split(r.content), r.lines);
    std::vector<std::string> walked;
    size_t pos = 0;
    // l views r.content and is copied into walked before pos moves on.
    for (std::string_view l; TextLines_Next(r.content, pos, l);) walked.emplace_back(l);
    EXPECT_EQ(walked, r.lines);
    EXPECT_EQ(TextLines_First(r.content), r.lines.empty() ? "" : r.lines[0]);
    EXPECT_EQ(TextLines_DropFinalEnd(r.content), r.lessFinalEnd);

    const std::string path = d.Write("t.txt", r.content);
    std::string first;
    ASSERT_TRUE(TextLines_ReadFirst(path, TextLines_FirstLineMax, first));
    EXPECT_EQ(first, r.lines.empty() ? "" : r.lines[0]);
    // static_cast<size_t>(-1) is the largest size, so each line comes whole; 15 is exactly the
    // length of x15.
    for (size_t bound : {static_cast<size_t>(-1), static_cast<size_t>(15)}) {
      std::FILE* f = std::fopen(path.c_str(), "rb");
      ASSERT_NE(f, nullptr);
      std::vector<std::string> read;
      for (std::string l; TextLines_Read(f, l, bound);) read.push_back(l);
      std::fclose(f);
      // Cut at the bound, a longer line goes on in the next read; a line
      // of the bound's length takes its line end with it.
      std::vector<std::string> want;
      for (const std::string& l : r.lines)
        for (size_t at = 0; at == 0 || at < l.size(); at += bound) want.push_back(l.substr(at, bound));
      EXPECT_EQ(read, want) << bound;
    }
  }
  // A long run of CRs alone is as many lines, and found in one pass.
  const std::string crs(200000, '\r');
  // Each CR here ends an empty line, so 200000 CRs give 200000 lines.
  EXPECT_EQ(TextLines_Split(crs).size(), crs.size());
  std::FILE* f = std::fopen(d.Write("crs.txt", crs).c_str(), "rb");
  ASSERT_NE(f, nullptr);
  size_t n = 0;
  // Read with no bound given, counting lines only.
  for (std::string l; TextLines_Read(f, l);) ++n;
  std::fclose(f);
  EXPECT_EQ(n, crs.size());
}

}  // namespace
