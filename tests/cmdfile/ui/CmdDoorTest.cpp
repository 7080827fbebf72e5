// An impatient dealer on the command-file forms: a handler's accelerator,
// then a second accelerator or the window manager's close a few tens of
// milliseconds later, while the first click is still to come or its
// question is up. The second press must not act, the form must still be
// there when the question is answered, and the file holds what one press
// writes.
#include <QTest>
#include <map>

#include "cmdfile/ScreenTbl_Unit.h"
#include "cmdfile/ui/Edit_Menu.h"
#include "cmdfile/ui/G_P1_Unit.h"
#include "cmdfile/ui/GPage_Base.h"
#include "platform/ui/QtText.h"
#include "tests/cmdfile/ui/CmdFormsFixture.h"
#include "tests/support/ui/DoorKeys.h"

namespace {

enum class Form { Editor, Page, List, Tree };

struct Row {
  const char* what;
  Form form;
  DoorKeys keys;
  bool writes;  // the first press writes the command file
};

class CmdDoor : public CmdForms {
 protected:
  void SetUp() override {
    CmdForms::SetUp();
    std::string msgs = dir.Read("MSGDLG.DAT");
    for (const char* n : {"7501", "7804", "9301", "9307", "9312"}) msgs += std::string("J") + n + "=T,M" + n + ",1,1\r\n";
    dir.Write("MSGDLG.DAT", msgs);
    ScreenFilesDir = dir.path() + "screens/";
    std::string def = "h1\r\nh2\r\nh3\r\nh4\r\n";
    for (int i = 0; i < 5; ++i) def += std::to_string(i + 1) + ",1,r" + std::to_string(i) + "\r\n";
    dir.Write("screens/sys001.csv", def);
    cmdPath = dir.Write("data/T.CMD", "!title\r\n/M10/\r\n0001=30;\r\n");
  }
  void TearDown() override {
    if (G_P1) G_P1->hide();
    if (Edit_Menu) Edit_Menu->hide();
    CurrentPage = nullptr;
    ScreenFilesDir.clear();
    CmdForms::TearDown();
  }
  // The form with its handler's button enabled, in front.
  QWidget* Open(Form f) {
    if (!listOpened_) EXPECT_TRUE(OpenList().empty());
    listOpened_ = true;
    // A page goes back to the tree, which this test does not show.
    if (!ComS_Frm->isVisible()) ComS_Frm->ComList_Return();
    QWidget* form = ComS_Frm;
    if (f == Form::Editor) {
      SelectTitle("Initial");
      ComS_Frm->Mod_BitBtnClick();
      CEdit_Frm->Menu_CmbBoxEnter();
      CEdit_Frm->Menu_CmbBox->setCurrentIndex(0);  // ALL
      CEdit_Frm->Menu_CmbBoxChange();
      // An edit, so that a register shows in the file.
      const QString text = CEdit_Frm->Com_RMem->toPlainText();
      EXPECT_TRUE(text.contains("0004=5;"));
      CEdit_Frm->Com_RMem->setPlainText(QString(text).replace("0004=5;", "0004=6;"));
      form = CEdit_Frm;
    } else if (f == Form::Page) {
      dir.Write("screens/Menu.csv", "caption,level,type,key\r\nTop,1,1,SYS001,V,0,0,SYS001,/M10/\r\n");
      EXPECT_EQ(ScreenTbl_Load(ScreenFilesDir + "Menu.csv"), 0);
      EXPECT_TRUE(G_P1_Init(cmdPath, "SYS001", 1));
      ComS_Frm->hide();
      G_P1->show();
      G_P1->Model()->setData(G_P1->Model()->index(0, 0), "31", Qt::EditRole);
      form = G_P1;
    } else if (f == Form::List) {
      // No menu file: the tree cannot open and says why.
      std::remove((dir.path() + "screens/Menu.csv").c_str());
      SelectTitle("Initial");
    } else {
      // A leaf of a page type this program has no screen for.
      dir.Write("screens/Menu.csv", "h\r\nA,1,8,KA,V,0,0,h,/MA/\r\n");
      SelectTitle("Initial");
      ComS_Frm->Edit_BitBtnClick();
      EXPECT_TRUE(Edit_Menu->isVisible());
      Edit_Menu->TrvMenu->setCurrentItem(Edit_Menu->TrvMenu->topLevelItem(0));
      form = Edit_Menu;
    }
    QApplication::processEvents();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    return form;
  }
  // Back the way the dealer leaves it.
  void Leave(Form f) {
    if (f == Form::Editor) CEdit_Frm->Exit_BitBtnClick();
    if (f == Form::Page) G_P1->Exit_BitBtnClick();
    if (f == Form::Tree) Edit_Menu->btbExitClick();
    QApplication::processEvents();
  }
  std::string File(Form f) const { return f == Form::Page ? dir.Read("data/T.CMD") : Data("Initial.CMD"); }

  std::string cmdPath;
  bool listOpened_ = false;
};

TEST_F(CmdDoor, ASecondKeyDuringAHandlerGoesNowhere) {
  const std::vector<Row> rows{
      {"editor: register, then back", Form::Editor, {Qt::Key_R, Qt::Key_E, 30, {1}, {"M7015"}}, true},
      {"editor: register, then close", Form::Editor, {Qt::Key_R, kAltF4, 50, {1}, {"M7015"}}, true},
      {"editor: check, then back", Form::Editor, {Qt::Key_C, Qt::Key_E, 40, {1}, {"M5701"}}, false},
      {"editor: check, then register", Form::Editor, {Qt::Key_C, Qt::Key_R, 40, {1}, {"M5701"}}, false},
      {"page: register, then back", Form::Page, {Qt::Key_R, Qt::Key_E, 30, {1}, {"M7015"}}, true},
      {"page: register, then close", Form::Page, {Qt::Key_R, kAltF4, 30, {1}, {"M7015"}}, true},
      {"page: clear, then back", Form::Page, {Qt::Key_D, Qt::Key_E, 60, {2}, {"M7804"}}, false},
      {"page: check, then back", Form::Page, {Qt::Key_V, Qt::Key_E, 30, {1}, {"M5701"}}, false},
      {"page: load refused, then back", Form::Page, {Qt::Key_L, Qt::Key_E, 30, {2}, {"M7501"}}, false},
      {"page: help without its document, then back", Form::Page, {Qt::Key_H, Qt::Key_E, 30, {1}, {"M9307"}}, false},
      {"list: tree, then back", Form::List, {Qt::Key_G, Qt::Key_E, 30, {1}, {"M9301"}}, false},
      {"tree: open, then back", Form::Tree, {Qt::Key_O, Qt::Key_E, 30, {1}, {"M9312"}}, false},
  };
  // What one press of each register writes, each form from the same file.
  std::map<Form, std::string> before, once;
  for (Form f : {Form::Editor, Form::Page}) {
    before[f] = File(f);
    Open(f);
    DialogScript s;
    s.Then(1);
    if (f == Form::Editor) CEdit_Frm->Reg_BitBtn->click();
    else G_P1->Reg_BitBtn->click();
    EXPECT_EQ(s.Shown(), Shown{"M7015"});
    once[f] = File(f);
    EXPECT_NE(once[f], before[f]) << "the register must change the file for the row to tell";
    Leave(f);
  }
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.form == Form::Editor) dir.Write("data/Initial.CMD", before[Form::Editor]);
    if (r.form == Form::Page) dir.Write("data/T.CMD", before[Form::Page]);
    const std::string was = File(r.form);
    QWidget* form = Open(r.form);
    ASSERT_TRUE(form->isVisible());
    {
      DialogScript s;
      DoorAnswered(s, form, r.keys);
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(File(r.form), r.writes ? once[r.form] : was);
    Leave(r.form);
  }
}

}  // namespace
