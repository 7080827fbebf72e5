/*
 * Checks the modem table file: ModemFile_Parse reads lines of six comma-separated fields (name,
 * init, two dial and two hang-up commands) into a ModemTable, ModemFile_Format writes a table back
 * out and ModemFile_Read loads it from a directory. Parsing stops at the first line with too few
 * fields, keeps the kinds read before it and reports false; it takes at most kModemKindsMax kinds,
 * cuts fields to size and turns pipes back into commas.
 */
#include <gtest/gtest.h>

#include "link/ModemInf.h"
#include "tests/support/TempDir.h"

namespace {

TEST(ModemInf, AShortLineEndsTheReadingAndKeepsTheKindsBeforeIt) {
  ModemTable t;
  // Lines end in CR LF, LF or CR alone.
  EXPECT_FALSE(ModemFile_Parse("A,1,2,3,4,5\rB,1,2,3,4,5\nC,1,2,3,4\r\nD,1,2,3,4,5\r\n", t));
  ASSERT_EQ(t.Count(), 2);
  EXPECT_EQ(t.kinds[1].name, "B");
  // The sixth field of each kept line is its second hang-up command, "5".
  EXPECT_EQ(t.kinds[0].hangUpCmd2 + t.kinds[1].hangUpCmd2, "55");
  // An empty line is short too.
  t.Clear();
  EXPECT_FALSE(ModemFile_Parse("A,1,2,3,4,5\r\n\r\nB,1,2,3,4,5\r\n", t));
  EXPECT_EQ(t.Count(), 1);
}

TEST(ModemInf, AtMostThirtyKindsAreTaken) {
  std::string content;
  for (int i = 0; i < 35; ++i) content += "K" + std::to_string(i) + ",ATZ,ATD,,+++,ATH\r\n";
  content += "short\r\n";
  ModemTable t;
  EXPECT_TRUE(ModemFile_Parse(content, t));  // the short line lies beyond the thirtieth
  // The last kind kept is K29, so thirty in all.
  EXPECT_EQ(t.Count(), kModemKindsMax);
  EXPECT_EQ(t.kinds.back().name, "K29");
}

TEST(ModemInf, FieldsAreCutToCapacityAndPipesTurnedBack) {
  ModemTable t;
  std::string name = std::string(254, 'n') + Sjis("名");
  // The name's double-byte character would overrun the field and is dropped whole, and the seventh
  // field, extra, is ignored.
  ASSERT_TRUE(ModemFile_Parse(name + ",AT&F|E1V1|S0=0|X3|Q0&K3,ATDW|||1234,ATD,+++,ATH,extra\r\n", t));
  ASSERT_EQ(t.Count(), 1);
  EXPECT_EQ(t.kinds[0].name, std::string(254, 'n'));
  // Pipes become commas, and the init command keeps only its first 21 characters.
  EXPECT_EQ(t.kinds[0].initCmd, "AT&F,E1V1,S0=0,X3,Q0&");
  EXPECT_EQ(t.kinds[0].dialCmd1, "ATDW,,,1234");
}

TEST(ModemInf, FormatAndReadGiveTheSameTable) {
  ModemTable t;
  t.kinds.push_back({Sjis("標準モデム"), "ATZ", "ATD", "", "+++", "ATH"});
  t.kinds.push_back({"Hayes", "AT&F,E1", "ATX3", "ATD,,", "", "ATH0"});
  std::string text = ModemFile_Format(t);
  // Commas are written as pipes, since a comma separates fields; the empty hang-up command leaves
  // two commas side by side.
  EXPECT_EQ(text.substr(text.find("Hayes")), "Hayes,AT&F|E1,ATX3,ATD||,,ATH0\r\n");
  TempDir d;
  d.Write("modem.inf", text);
  ModemTable back;
  // A stale entry that Read must replace, not add to.
  back.kinds.push_back({"stale", "", "", "", "", ""});
  ASSERT_TRUE(ModemFile_Read(d.path(), back));
  ASSERT_EQ(back.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(back.kinds[i].name, t.kinds[i].name);
    EXPECT_EQ(back.kinds[i].initCmd, t.kinds[i].initCmd);
    EXPECT_EQ(back.kinds[i].dialCmd2, t.kinds[i].dialCmd2);
    EXPECT_EQ(back.kinds[i].hangUpCmd1, t.kinds[i].hangUpCmd1);
  }
  TempDir empty;
  // A directory without modem.inf gives false and leaves the table empty.
  EXPECT_FALSE(ModemFile_Read(empty.path(), back));
  EXPECT_EQ(back.Count(), 0);
}

}  // namespace
