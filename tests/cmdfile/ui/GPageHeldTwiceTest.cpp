// A command file as a dealer's machines make it (a section held twice, a
// block held twice, block lines spelled short or carrying entries) through
// the type-1 page: what the page shows, Register after an edit, then a load
// of the whole file into the fake exchange over UDP. The exchange keeps
// the last value sent for each item, so that is what the page must show
// before the edit and what the load must leave after it.
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>

#include "cmdfile/ScreenTbl_Unit.h"
#include "cmdfile/ui/G_P1_Unit.h"
#include "shell/ui/Conf_Unit.h"
#include "tests/transfer/LoadTestSupport.h"

namespace {

constexpr const char* kControl =
    "/M10/NI=4;\n"
    "BLK;NB=1(R0=3);\n"
    ";NB=1(N=6);FMT=P10R0NI1;\n"
    "\\N\n"
    "/M15/NI=4;\n"
    ";NB=1(N=6);FMT=P15NI1;\n"
    "\\N\n"
    "/M20/NI=4;\n"
    ";NB=1(N=6);FMT=P20NI1;\n"
    "\\N\n";

class HeldTwice : public LoadUdp {
 protected:
  void SetUp() override {
    LoadUdp::SetUp();
    ControlFileName = dir.Write("CONTROL.DAT", WithCrLf(kControl));
    ProgramDir = dir.path();
    ScreenFilesDir = dir.path() + "screens/";
    dir.Write("MSGDLG.DAT", "J7015=T,M7015,1,1\r\n");
    dir.Write("screens/Menu.csv", SjisLines({"caption,level,type,key,o,n,m,help,header,sub",
                                             "Timers,1,1,S15,V,0,0,S15,/M15/",
                                             "One,1,1,B1,V,0,0,B1,/M10/,BLK=001",
                                             "Seventy-three,1,1,B73,V,0,0,B73,/M10/,BLK=073"}));
    ASSERT_EQ(ScreenTbl_Load(ScreenFilesDir + "Menu.csv"), 0);
    std::string rows = "h1\r\nh2\r\nh3\r\nh4\r\n";
    for (int i = 1; i <= 5; ++i) rows += std::to_string(i) + ",1,t" + std::to_string(i) + "\r\n";
    for (const char* s : {"S15", "B1", "B73"}) dir.Write(std::string("screens/") + s + ".CSV", rows);
    GPage_Host().menuPath = [] { return std::string("M"); };
    GPage_Host().helpName = [] { return std::string("H"); };
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [] {
      auto* c = qobject_cast<TConf_Dlg*>(QApplication::activeModalWidget());
      if (c && c->isVisible()) c->Ok_BitBtn->click();
    });
    answer.start();
  }
  void TearDown() override {
    answer.stop();
    if (G_P1) G_P1->Exit_BitBtnClick();
    GPage_Host() = GPageHost{};
    ProgramDir.clear();
    ScreenFilesDir.clear();
    LoadUdp::TearDown();
  }
  // The page's value column as it opens on the screen key.
  std::vector<std::string> Shown(const std::string& key) {
    EXPECT_TRUE(G_P1_Init(cmd, key, 1)) << key;
    G_P1->show();
    QApplication::processEvents();
    std::vector<std::string> v;
    for (int r = 0; r < G_P1->Grid().RowCount(); ++r) v.push_back(G_P1->Grid().Cell(1, r));
    return v;
  }
  void EditAndRegister(int row, const std::string& value) {
    G_P1->Model()->setData(G_P1->Model()->index(row, 0), QString::fromStdString(value), Qt::EditRole);
    G_P1->Reg_BitBtn->click();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    G_P1->Exit_BitBtnClick();
  }

  QTimer answer;
  std::string cmd;
};

TEST_F(HeldTwice, ThePageShowsWhatALoadLeavesAndRegisterMakesTheLoadLeaveTheEdit) {
  cmd = dir.Write("H.CMD", FileOf({"!held twice", "/M15/;", "0001=000010;", "0005=000020;", "/M10/", "BLK=1;",
                                   "0001=000011;", "BLK=73;", "0001=000073;", "/M20/", "0001=000001;", "/M15/",
                                   "0005=000030;", "/M10/", "BLK=001;0002=000012; !on the block line",
                                   "BLK=073;", "0001=000074;"}));
  using V = std::vector<std::string>;
  EXPECT_EQ(Shown("S15"), (V{"000010", "/", "/", "/", "000030"}));
  EditAndRegister(4, "000777");
  EXPECT_EQ(Shown("B1"), (V{"000011", "000012", "/", "/", "/"}));
  EditAndRegister(0, "000111");
  EXPECT_EQ(Shown("B73"), (V{"000074", "/", "/", "/", "/"}));
  EditAndRegister(0, "000773");

  // Every copy the load sends holds the edit; no block was added.
  EXPECT_EQ(dir.Read("H.CMD"),
            FileOf({"!held twice", "/M15/", "0001=000010;", "0005=000777;", "/M10/", "BLK=001;",
                    "0001=000111>000012;", "BLK=073;", "0001=000773;", "/M20/", "0001=000001;", "/M15/",
                    "0001=000010;", "0005=000777;", "/M10/", "BLK=001;", "0001=000111>000012;", "BLK=073;",
                    "0001=000773;"}));
  EXPECT_EQ(Shown("B1"), (V{"000111", "000012", "/", "/", "/"}));
  G_P1->Exit_BitBtnClick();

  LoadParams p;
  p.kind = 5;
  p.folder = dir.path();
  p.fileName = "H.CMD";
  p.ethernet = true;
  p.linkTimeOutSec = 1;
  p.retryCount = 1;
  p.rcvTimeOutMs = 300;
  ASSERT_EQ(RunLoad(p), 0);
  // What the exchange holds: the last value sent to each item. A piece is
  // "1:P", the menu, for M10 the block, the item number, then a value for
  // it and one for each item after it ("0001=a>b;" sends a and b at once).
  std::map<std::string, std::string> held;
  for (const std::string& piece : script->Pieces()) {
    const size_t head = piece.compare(0, 5, "1:P10") == 0 ? 8 : 5;
    ASSERT_GE(piece.size(), head + 10) << piece;
    const int no = std::stoi(piece.substr(head, 4));
    for (size_t at = head + 4, k = 0; at + 6 <= piece.size(); at += 6, ++k) {
      char item[8];
      std::snprintf(item, sizeof item, "%04d", no + static_cast<int>(k));
      held[piece.substr(0, head) + item] = piece.substr(at, 6);
    }
  }
  EXPECT_EQ(held, (std::map<std::string, std::string>{{"1:P150001", "000010"},
                                                      {"1:P150005", "000777"},
                                                      {"1:P100010001", "000111"},
                                                      {"1:P100010002", "000012"},
                                                      {"1:P100730001", "000773"},
                                                      {"1:P200001", "000001"}}));
}

}  // namespace
