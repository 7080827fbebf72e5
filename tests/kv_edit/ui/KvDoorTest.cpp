// An impatient dealer on KV_EDIT's windows: a handler's accelerator, then a
// second accelerator or the window manager's close a few tens of
// milliseconds later. The second press must not act behind the first's
// message, and the file holds what one press writes.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "platform/FileSys.h"
#include "tests/kv_edit/ui/KvFormFixture.h"
#include "tests/link/ui/DialogScript.h"
#include "tests/support/ui/DoorKeys.h"

namespace {

using Shown = std::vector<std::string>;

enum class Form { Grid, List };

struct Row {
  const char* what;
  Form form;
  const char* file;
  const char* number;  // written into row 3 before the press; null: none
  DoorKeys keys;
  bool writes;     // the file holds what one register writes
  bool gridAfter;  // the grid is the window shown afterwards
};

class KvDoor : public KvFormFixture {
 protected:
  void SetUp() override {
    for (const auto& e : std::filesystem::directory_iterator(Source() + "/sample/KV_EDIT/data"))
      std::filesystem::copy_file(e.path(), d.path() + e.path().filename().string());
    // Messages whose texts are their numbers.
    std::string msgs;
    for (const char* n : {"3001", "3006"}) msgs += std::string("J") + n + "=T,M" + n + ",1,1\r\n";
    d.Write("msgs/KV-EDITMsgDlg.Dat", msgs);
    OpenForms(d.path() + "msgs/");
  }
  // The file chosen from the list; the grid shown when asked for.
  QWidget* Open(Form f, const std::string& file, const char* number) {
    if (!main->isVisible()) grid->Bac_BitBtnClick();
    main->Dsyu_LstBox->setCurrentRow(main->CmdRow());
    const auto& names = main->CmdNames();
    const int row = static_cast<int>(std::find(names.begin(), names.end(), file) - names.begin());
    main->Com_LstBox->setCurrentRow(row);
    QWidget* form = main;
    if (f == Form::Grid) {
      DialogScript s;
      s.Then(1);
      main->Def_BitBtnClick();
      EXPECT_TRUE(grid->isVisible());
      if (number) grid->SetCell(1, 3, number);
      form = grid;
    }
    QApplication::processEvents();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    return form;
  }
};

TEST_F(KvDoor, ASecondKeyDuringAHandlerGoesNowhere) {
  const std::vector<Row> rows{
      {"register a bad number, then back", Form::Grid, "Office.CMD", "12a", {Qt::Key_R, Qt::Key_E, 30, {1},
       {"M3006"}}, false, true},
      {"register a bad number, then close", Form::Grid, "Office.CMD", "12a", {Qt::Key_R, kAltF4, 50, {1},
       {"M3006"}}, false, true},
      {"register, then close", Form::Grid, "Office.CMD", "0312", {Qt::Key_R, kAltF4, 30, {}, {}}, true, true},
      // The register has ended when the late click comes: it goes back.
      {"register, then back", Form::Grid, "Office.CMD", "0312", {Qt::Key_R, Qt::Key_E, 30, {}, {}}, true, false},
      {"read a file without numbers, then end", Form::List, "NoNumbers.cmd", nullptr, {Qt::Key_D, Qt::Key_E, 30,
       {2}, {"M3001"}}, false, false},
  };
  // What one press of 登録 writes.
  const std::string office = d.Read("Office.CMD");
  Open(Form::Grid, "Office.CMD", "0312");
  grid->Reg_BitBtn->click();
  const std::string once = d.Read("Office.CMD");
  ASSERT_NE(once, office) << "the register must change the file for the rows to tell";

  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    d.Write("Office.CMD", office);
    const std::string was = d.Read(r.file);
    QWidget* form = Open(r.form, r.file, r.number);
    {
      DialogScript s;
      s.Reads<Tconf_dlg>();
      DoorAnswered(s, form, r.keys);
    }
    EXPECT_EQ(d.Read(r.file), r.writes ? once : was);
    EXPECT_EQ(grid->isVisible(), r.gridAfter);
    EXPECT_NE(main->isVisible(), r.gridAfter);
  }
}

}  // namespace
