// KV_EDIT's edit, end to end: a command file that holds its blocks the way a
// dealer's files do (a block line spelled short, a section and a block held
// twice) is read into the grid, edited, registered, and then loaded into the
// fake exchange by ORVO's load: the exchange must hold the dealer's edit.
#include <gtest/gtest.h>

#include "platform/FileSys.h"
#include "shell/Global_Unit.h"
#include "tests/exchange/FakeProgram.h"
#include "tests/kv_edit/ui/KvFormFixture.h"
#include "tests/support/ui/ModalHelper.h"
#include "tests/transfer/LoadTestSupport.h"

namespace {

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

class KvLoad : public KvFormFixtureT<LoadUdp> {
 protected:
  void SetUp() override {
    LoadUdp::SetUp();
    // The definitions of the shipped control file, which holds the two
    // sections with their block item.
    ControlFileName = Source() + "/sample/CONTROL.DAT";
    // The exchange starts with nothing in the three menus the file names,
    // and keeps what the load sends, a later command over an earlier one.
    std::string control;
    ASSERT_TRUE(fsys::ReadFile(ControlFileName, control));
    ASSERT_TRUE(program.ReadControl(control));
    program.ReadDataFile('0', "/M10/\r\n/M13/\r\n/M15/\r\n");
    script->OnTaken([this](const std::string& payload) { program.Take(std::string_view(payload).substr(1)); });
  }
  // What the exchange holds, as a save would write it.
  std::string Held() {
    std::string text;
    for (const std::string& l : program.Lines('0')) text += l;
    return text;
  }

  FakeProgram program;
};

TEST_F(KvLoad, TheEditOfABlockHeldTwiceAndSpelledShortIsWhatTheExchangeKeeps) {
  d.Write("Shop.cmd", FileOf({"!shop",
                              "/M10/",
                              "BLK=1;",
                              "0001=32;",
                              "BLK=73; ! names",
                              "0001=65>66>67;",
                              "/M13/",
                              "BLK=050;",
                              "0001=0312>3456;",
                              "0006=0120>1234;",
                              "/M15/",
                              "0001=000010;",
                              "/M13/",
                              "BLK=50;",
                              "0001=0399>1111;",
                              "/M10/",
                              "BLK=073;",
                              "0011=68;"}));
  OpenForms();
  main->Dsyu_LstBox->setCurrentRow(main->Dsyu_LstBox->count() - 1);  // the command-file heading
  main->Com_LstBox->setCurrentRow(0);
  {
    NoModal none;  // both blocks are found: no "3001"
    main->Def_BitBtn->click();
  }
  ASSERT_TRUE(grid->isVisible());
  // What a load of the file leaves: the later copy's number, the names of
  // the short spelling and of the second run.
  EXPECT_EQ(grid->Cell(1, 1), "03991111");
  EXPECT_EQ(grid->Cell(1, 2), "01201234");
  EXPECT_EQ(grid->Cell(2, 1), "ABC");
  EXPECT_EQ(grid->Cell(2, 2), "D");

  grid->SetCell(1, 1, "0312345678");
  grid->SetCell(2, 1, "XYZ");
  {
    NoModal none;
    grid->Reg_BitBtn->click();
  }
  const std::string written = d.Read("Shop.cmd");
  // Each copy replaced where it stands: no block is written a second time,
  // the other lines stay.
  EXPECT_EQ(Count(written, "BLK=073;\r\n"), 2u) << written;
  EXPECT_EQ(Count(written, "BLK=050;\r\n"), 2u) << written;
  EXPECT_EQ(Count(written, "/M10/\r\n"), 2u) << written;
  EXPECT_NE(written.find("!shop\r\n/M10/\r\nBLK=1;\r\n0001=32;\r\nBLK=073;\r\n0001=88>89>90>32>"), std::string::npos)
      << written;

  // ORVO's load of the registered file, as a command file.
  ASSERT_EQ(RunLoad(MakeParams(5, "Shop.cmd", written, true)), 0) << dir.Read("CONTROL.ERR");

  const std::string held = Held();
  std::vector<std::string> tel(kv::kTelArrayMax + 1), kana(kv::kKanaArrayMax + 1), other(kv::kKanaArrayMax + 1);
  int count = 0;
  kv::ReadBlockOfText(held, kv::kTelSection, kv::kTelBlock, tel, kv::kTelArrayMax, count);
  kv::ReadBlockOfText(held, kv::kNameSection, kv::kNameBlock, kana, kv::kKanaArrayMax, count);
  kv::ReadBlockOfText(held, kv::kNameSection, "BLK=001;", other, kv::kKanaArrayMax, count);
  ASSERT_EQ(count, 3) << held;
  EXPECT_EQ(kv::NumberOfRow(tel, 1), "0312345678") << held;
  EXPECT_EQ(kv::NumberOfRow(tel, 2), "01201234");
  EXPECT_EQ(kv::NameOfRow(kana, 1), "XYZ") << held;
  EXPECT_EQ(kv::NameOfRow(kana, 2), "D");
  EXPECT_EQ(other[1], "32");  // block 001 is another block, kept
  EXPECT_NE(held.find("/M15/\r\n0001=000010;\r\n"), std::string::npos) << held;
}

}  // namespace
