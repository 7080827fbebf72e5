// Every reader of the programs' text files takes CR LF, LF and CR alone as
// line ends: a file written by an old editor reads as its CR LF twin.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "link/ConnSettings.h"
#include "link/EnvNew_Unit.h"
#include "shell/CsvSplit_Unit.h"
#include "shell/Global_Unit.h"
#include "shell/MsgFile.h"
#include "tests/support/TempDir.h"
#include "transfer/Control_Unit.h"
#include "transfer/FSel_Data.h"

namespace {

template <typename List>
std::string Joined(const List& v) {
  std::string s;
  for (const std::string& x : v) s += x + "|";
  return s;
}

struct ReaderCase {
  const char* what;
  std::vector<std::pair<const char*, std::vector<std::string>>> files;  // name, lines
  std::function<std::string(const TempDir&)> read;
  std::string expected;
};

TEST(LineEnds, EveryReaderTakesCrLfLfAndCrAlone) {
  const std::string env = "CONTROL.DAT,,/x/scr,1,2,1,1,05,,07,08,09,AT&F|E1,ATD,,+++,ATH,0,03,02,11000,12000";
  const ReaderCase cases[] = {
      {"MSGDLG.DAT",
       {{"MSGDLG.DAT", {"J0001=a,b,1,0", "J0501=Cap,Text$(CR)two,1,1", "J0502=x,y,1,0"}}},
       [](const TempDir& d) {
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
         if (!csv.Open(d.path() + "book.csv")) return s;
         std::vector<std::string> f;
         while (!csv.Eof() && csv.ReadLine(f)) s += Joined(f) + "/";
         return s;
       },
       "name|reading|/a|b,c|//d|e|/"},
      {"Orvo.Inf",
       {{"Orvo.Inf", {"1", "x"}}},
       [](const TempDir& d) {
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
         int r = Conn_ReadSettings(kept);
         return std::to_string(r) + "|" + std::to_string(UdpOwnPort) + "|" + Joined(kept.connect);
       },
       "0|12000|0|4|0|0|n|||"},
      {"USER.INF",
       {{"USER.INF", {"dealer", "rest"}}},
       [](const TempDir& d) {
         std::string name;
         const bool ok = UsrFile_Read(d.path(), name);
         return std::to_string(ok) + name + "|";
       },
       "1dealer|"},
      {"CONTROL.DAT",
       {{"CONTROL.DAT", {"!c", "@Part one;P1", "/A/NO=2;", "X;NB=1(N=2);", "\\N"}}},
       [](const TempDir& d) {
         ProgramDir = d.path();
         ControlFileName = "CONTROL.DAT";
         int r = Ctl_File_Read();
         std::string s = std::to_string(r) + "|" + std::to_string(Ctl_MenuCount) + "|" + std::to_string(Ctl_ItemCount);
         Ctl_Def_Free();
         FSel_Data sel(0);
         s += "|" + std::to_string(PartList_Read(sel));
         for (const FSel_Entry& p : sel.parts) s += "|" + p.name + "=" + p.fileName;
         return s;
       },
       "0|1|1|0|Part one=P1.DAT"},
  };
  const std::string savedDir = ProgramDir, savedControl = ControlFileName;
  const int savedType = SystemType;
  for (const ReaderCase& c : cases) {
    for (const char* end : {"\r\n", "\n", "\r"}) {
      TempDir d;
      for (const auto& [name, lines] : c.files) {
        std::string content;
        for (const std::string& l : lines) content += l + end;
        d.Write(name, content);
      }
      EXPECT_EQ(c.read(d), c.expected) << c.what << " with " << (end[0] == '\n' ? "LF" : end[1] ? "CR LF" : "CR");
    }
  }
  ProgramDir = savedDir;
  ControlFileName = savedControl;
  SystemType = savedType;
}

}  // namespace
