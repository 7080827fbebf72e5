/*
 * Tests the environment form opened from the main window: where it sits against the main window,
 * how it fills from ENVIRON.DAT, USER.INF, MODEM.INF and a help file, which keys and stored values
 * it refuses, and how its folder and file pickers behave. Stores go through Reg_BitBtn, which asks
 * through DialogScript before overwriting files that exist, or through RegisterEnvironment, which
 * returns the 22 fields written. In one test SetPathPicker replaces the pickers; in another
 * WhenModal answers the shared TFSel_Dlg itself.
 */
#include <QTest>
#include <filesystem>

#include "shell/ui/FSelBox_Form.h"
#include "tests/support/ui/ModalHelper.h"
#include "tests/support/ui/PathShown.h"
#include "tests/link/ui/FormFixture.h"

namespace {

// Gives the ENVIRON.DAT line that storing the untouched defaults writes for folder d, which ends
// in a separator. For /t/ the line begins /t/CONTROL.DAT,/t,/t/ScreenFiles, because the data
// folder is d without its last character.
std::string Defaults(const std::string& d) {
  return d + "CONTROL.DAT," + d.substr(0, d.size() - 1) + "," + d +
         "ScreenFiles,1,1,1,1,10,,10,10,10,,ATD,,+++,ATH,1,03,02,11000,0\r\n";
}

class EnvForm : public LinkForms {};

TEST_F(EnvForm, OpensFromTheMainWindowWithTheDefaultsAndStoresThem) {
  // The form opens at the main window's left edge and is 20 pixels shorter than the main window
  // less its status bar, and SB_GB is hidden. Tab 1 (Ethernet) is current by default, the serial
  // settings and the AT box are hidden, and with no help file the help button is hidden too.
  main->Env_BitBtn->click();
  TEnv_Frm* f = Env_Frm;
  ASSERT_TRUE(f->isVisible());
  EXPECT_FALSE(main->SB_GB->isVisible());
  EXPECT_EQ(f->geometry().left(), main->geometry().left());
  EXPECT_EQ(f->height(), main->height() - main->Main_StsBar->height() - 20);
  EXPECT_EQ(f->CtlFileName_Lbl->text().toStdString(), dir.path() + "CONTROL.DAT");
  EXPECT_EQ(f->Connect_TCtl->currentIndex(), 1);
  EXPECT_TRUE(f->Ether_GrpBox->isVisible());
  EXPECT_FALSE(f->ComSet_GrpBox->isVisible());
  EXPECT_FALSE(f->AT_ChkBox->isVisible());
  EXPECT_FALSE(f->HelpBitBtn->isVisible());
  EXPECT_EQ(f->CmdDial1_Edt->text(), "ATD");
  EXPECT_EQ(f->TOut_SEdt->value(), 3);

  {
    // With neither ENVIRON.DAT nor USER.INF present, the first store asks nothing and writes the
    // defaults and an empty user line.
    DialogScript none;
    f->Reg_BitBtn->click();
    EXPECT_TRUE(none.Shown().empty());
    EXPECT_EQ(dir.Read("ENVIRON.DAT"), Defaults(dir.path()));
    EXPECT_EQ(dir.Read("USER.INF"), "\r\n");
  }
  // Both files exist now: each overwrite is asked for; Cancel stops.
  f->UsrName_Edt->setText(U8("販売店"));
  {
    // M7006 is answered with OK and M7007 with Cancel, so USER.INF keeps its empty line.
    DialogScript cancel;
    cancel.Then(1).Then(2);
    f->Reg_BitBtn->click();
    EXPECT_EQ(cancel.Shown(), (std::vector<std::string>{"M7006", "M7007"}));
    EXPECT_EQ(dir.Read("USER.INF"), "\r\n");
  }
  {
    DialogScript ok;
    ok.Then(1).Then(1);
    f->Reg_BitBtn->click();
    EXPECT_EQ(ok.Shown(), (std::vector<std::string>{"M7006", "M7007"}));
    // With both prompts answered OK, the name is stored as Sjis encodes it.
    EXPECT_EQ(dir.Read("USER.INF"), Sjis("販売店") + "\r\n");
  }

  // Closing from the title bar is refused; the back button returns.
  f->close();
  EXPECT_TRUE(f->isVisible());
  f->Ext_BitBtn->click();
  EXPECT_FALSE(f->isVisible());
  EXPECT_TRUE(main->SB_GB->isVisible());
}

TEST_F(EnvForm, ShowsTheFileAndFillsCommandsOnlyFromTheUsersChoice) {
  // The data folder in ENVIRON.DAT's second field decides which USER.INF is read. The modem kind
  // is B, and the init command joins two commands with |.
  dir.Write("data/USER.INF", Sjis("山田") + "\r\n");
  dir.Write("ENVIRON.DAT", "/c.dat," + dir.path() + "data,/s,0,9,0,0,05,B,20,30,40,AT&F|E1,ATD,,+++,ATH,0,07,01,11000,1024\r\n");
  dir.Write("MODEM.INF", "A,ATZ,ATD,,+++,ATH\r\nB,ATB,ATD,ATX,+++,ATH0\r\n");
  dir.Write("ENVIRONMENT.HLP", "help\r\n");
  main->Env_BitBtn->click();
  TEnv_Frm* f = Env_Frm;
  EXPECT_EQ(f->UsrName_Edt->text(), U8("山田"));
  EXPECT_EQ(f->ComPort_CmbBox->currentIndex(), -1);  // port "9" selects none
  // Both boxes start unchecked from the file, and the command group stays hidden while Public is
  // unchecked, as the click below shows.
  EXPECT_FALSE(f->AT_ChkBox->isChecked());
  EXPECT_FALSE(f->Public_ChkBox->isChecked());
  EXPECT_FALSE(f->Cmd_GrpBox->isVisible());
  EXPECT_TRUE(f->ComSet_GrpBox->isVisible());
  EXPECT_TRUE(f->HelpBitBtn->isVisible());
  EXPECT_EQ(f->HelpBitBtn->HelpFile, dir.path() + "ENVIRONMENT.HLP");  // found whatever its case
  EXPECT_EQ(f->Modem_CmbBox->currentIndex(), 1);
  EXPECT_EQ(f->CmdInit_Edt->text(), "AT&F,E1");  // the file's command, not kind B's

  f->Public_ChkBox->click();
  EXPECT_TRUE(f->Cmd_GrpBox->isVisible());
  // Switching tabs shows the serial settings only on tab 0.
  f->Connect_TCtl->setCurrentIndex(1);
  EXPECT_FALSE(f->ComSet_GrpBox->isVisible());
  f->Connect_TCtl->setCurrentIndex(0);
  EXPECT_TRUE(f->ComSet_GrpBox->isVisible());

  // Setting the index from code fills nothing. Only the activated signal, which a user's choice
  // sends, copies kind A's commands from MODEM.INF.
  f->Modem_CmbBox->setCurrentIndex(0);
  EXPECT_EQ(f->CmdInit_Edt->text(), "AT&F,E1");  // not by itself
  emit f->Modem_CmbBox->activated(0);
  EXPECT_EQ(f->CmdInit_Edt->text(), "ATZ");
  EXPECT_EQ(f->CmdEnd2_Edt->text(), "ATH");
  // An index of -1 empties the init command and keeps ATD as the dial command.
  f->Modem_CmbBoxChange(-1);
  EXPECT_EQ(f->CmdDial1_Edt->text(), "ATD");
  EXPECT_EQ(f->CmdInit_Edt->text(), "");
  emit f->Modem_CmbBox->activated(0);

  // The comma typed here is stored back as |. With no port selected the port field is 0, tab 0
  // makes the medium 0, and the UDP port 1024 is kept from the file.
  f->CmdInit_Edt->setText("AT&F,E1");
  std::vector<std::string> fields = RegisterEnvironment(f);
  ASSERT_EQ(fields.size(), 22u);
  EXPECT_EQ(fields[ENV_COM_PORT], "0");
  EXPECT_EQ(fields[ENV_RCV_TIMEOUT], "05");
  EXPECT_EQ(fields[ENV_MODEM_KIND], "A");
  EXPECT_EQ(fields[ENV_INIT_CMD], "AT&F|E1");
  EXPECT_EQ(fields[ENV_MEDIUM], "0");
  EXPECT_EQ(fields[ENV_UDP_OWN_PORT], "1024");
  f->Ext_BitBtn->click();
}

// Files whose lines end in CR CR LF (a CR LF file converted once more):
// every modem kind is offered, and a store without an edit keeps the kind.
TEST_F(EnvForm, CrCrLfFilesOfferEveryKindAndKeepTheChosenOne) {
  // Every line carries an extra CR, yet all three MODEM.INF rows are offered and Hayes is still
  // selected. The stored file has no doubled CR.
  dir.Write("ENVIRON.DAT", "/c.dat,,/s,1,1,1,1,05,Hayes,20,30,40,ATZ,ATD,,+++,ATH,0,07,01,11000,0\r\r\n");
  dir.Write("MODEM.INF", "A,ATZ,ATD,,+++,ATH\r\r\nB,ATB,ATD,ATX,+++,ATH0\r\r\nHayes,ATZ,ATD,,+++,ATH\r\r\n");
  main->Env_BitBtn->click();
  TEnv_Frm* f = Env_Frm;
  ASSERT_EQ(f->Modem_CmbBox->count(), 3);
  EXPECT_EQ(f->Modem_CmbBox->currentText(), "Hayes");
  std::vector<std::string> fields = RegisterEnvironment(f);
  ASSERT_EQ(fields.size(), 22u);
  EXPECT_EQ(fields[ENV_MODEM_KIND], "Hayes");
  EXPECT_EQ(dir.Read("ENVIRON.DAT").find("\r\r"), std::string::npos);
  f->Ext_BitBtn->click();
}

TEST_F(EnvForm, KeyFiltersAndRefusedStores) {
  main->Env_BitBtn->click();
  TEnv_Frm* f = Env_Frm;
  f->Connect_TCtl->setCurrentIndex(0);
  f->CmdInit_Edt->clear();
  // The init command refuses |, the character the file uses between commands.
  QTest::keyClicks(f->CmdInit_Edt, "AT|Z");
  EXPECT_EQ(f->CmdInit_Edt->text(), "ATZ");
  // The dial command takes neither a non-ASCII character nor a tab, even when inserted rather than
  // typed, and stops at 10 characters: AT plus eight digits.
  f->CmdDial2_Edt->clear();
  QTest::keyClicks(f->CmdDial2_Edt, "AT");
  f->CmdDial2_Edt->insert(U8("é"));  // pasted or from an input method
  f->CmdDial2_Edt->insert(U8("\t"));
  QTest::keyClicks(f->CmdDial2_Edt, "12345678901");
  EXPECT_EQ(f->CmdDial2_Edt->text(), "AT12345678");
  f->Connect_TCtl->setCurrentIndex(1);
  // The port field takes digits only, up to five.
  f->Port_Edt->clear();
  QTest::keyClicks(f->Port_Edt, "12a34567");
  EXPECT_EQ(f->Port_Edt->text(), "12345");
  f->UsrName_Edt->clear();
  // The user name stops at 64 characters and, counted in CP932, at 64 bytes. 31 two-byte 名 make 62
  // bytes and one more makes 64, so a second one is refused. A character with no CP932 form is
  // refused outright.
  QTest::keyClicks(f->UsrName_Edt, QString(70, 'n'));
  EXPECT_EQ(f->UsrName_Edt->text().size(), 64);
  f->UsrName_Edt->setText(QString(31, QChar(0x540D)));  // 62 bytes in CP932
  f->UsrName_Edt->insert(U8("名"));
  EXPECT_EQ(f->UsrName_Edt->text().size(), 32);
  f->UsrName_Edt->insert(U8("名"));
  EXPECT_EQ(f->UsrName_Edt->text().size(), 32);
  f->UsrName_Edt->setText("x");
  f->UsrName_Edt->insert(U8("😀"));  // no CP932 form
  EXPECT_EQ(f->UsrName_Edt->text(), "x");

  // Each refused store shows one prompt and never creates ENVIRON.DAT.
  auto refused = [&](const char* expected) {
    DialogScript s;
    s.Then(1);
    f->Reg_BitBtn->click();
    EXPECT_EQ(s.Shown(), std::vector<std::string>{expected});
    EXPECT_FALSE(dir.Exists("ENVIRON.DAT"));
  };
  // Port 80 is refused with M0005, while 0 passes. A lower-case dial command gets M0003, and a
  // replacement character or a comma in a shown path gets M0006.
  f->Port_Edt->setText("80");
  refused("M0005");
  f->Port_Edt->setText("0");
  f->CmdDial1_Edt->setText("atdt");
  refused("M0003");
  f->CmdDial1_Edt->setText("ATD");
  // A byte of a damaged file that did not decode is not stored as something else.
  f->CmdInit_Edt->setText(U8("AT\uFFFD"));
  refused("M0006");
  f->CmdInit_Edt->setText("ATZ");
  f->DataSet_Lbl->setText("/a,b");
  refused("M0006");
  f->Ext_BitBtn->click();
}

TEST_F(EnvForm, PickersTakeUsableChoicesAndTheUserName) {
  dir.Write("other/user.inf", "other user\r\n");
  dir.Write("ctl/MY.DAT", "x");
  main->Env_BitBtn->click();
  TEnv_Frm* f = Env_Frm;
  PathPickRequest seen;
  QString answer;
  // The picker set here records each request and writes answer into the folder or the file name.
  // When answer is empty it returns 2, as Cancel does.
  SetPathPicker([&](QWidget*, PathPickRequest& r) {
    seen = r;
    if (answer.isEmpty()) return 2;
    (r.dirSelect ? r.path : r.fileName) = answer;
    return 1;
  });
  answer = QString::fromStdString(dir.path() + "other");
  // Choosing a folder that holds a lower-case user.inf fills the name from it. Choosing a folder
  // without one empties the name.
  f->DataSet_BitBtnClick();
  EXPECT_TRUE(seen.dirSelect);
  EXPECT_EQ(f->DataSet_Lbl->text(), answer);
  EXPECT_EQ(f->UsrName_Edt->text(), "other user");
  answer = QString::fromStdString(dir.path());
  f->DataSet_BitBtnClick();
  EXPECT_EQ(f->UsrName_Edt->text(), "");  // no USER.INF there
  // A deep folder keeps its own name in sight; the form keeps it whole.
  const std::string deep = dir.path() + DeepFolder("deep");
  ASSERT_TRUE(std::filesystem::create_directories(deep));
  answer = QString::fromStdString(deep);
  f->DataSet_BitBtnClick();
  EXPECT_TRUE(PathCut(f->DataSet_Lbl, answer));
  answer.clear();
  f->DataSet_BitBtnClick();
  EXPECT_EQ(seen.path, QString::fromStdString(deep)) << "the picker starts in the whole folder";

  // A shown control file that exists is preselected.
  f->CtlFileName_Lbl->setText(QString::fromStdString(dir.path() + "ctl/MY.DAT"));
  answer.clear();
  // The file picker opens on the shown file, with that file's folder as the start path.
  f->CtlFile_BitBtnClick();
  EXPECT_FALSE(seen.dirSelect);
  EXPECT_EQ(seen.fileName.toStdString(), dir.path() + "ctl/MY.DAT");
  EXPECT_EQ(seen.path.toStdString(), dir.path() + "ctl");

  // A folder with a comma is refused and the shown one stays.
  answer = "/x,y";
  DialogScript s;
  s.Then(1);
  f->ScrFile_BitBtnClick();
  EXPECT_EQ(s.Shown(), std::vector<std::string>{"M0006"});
  EXPECT_EQ(f->ScrFileName_Lbl->text().toStdString(), dir.path() + "ScreenFiles");
  f->Ext_BitBtn->click();
}

TEST_F(EnvForm, ChoicesGoThroughTheSharedPicker) {
  // The shared TFSel_Dlg opens here. WhenModal records where it started, selects MY.DAT and
  // presses OK, so the label keeps the same file.
  dir.Write("ctl/MY.DAT", "x");
  main->Env_BitBtn->click();
  TEnv_Frm* f = Env_Frm;
  std::string started;
  WhenModal([&](QDialog* d) {
    auto* p = qobject_cast<TFSel_Dlg*>(d);
    ASSERT_NE(p, nullptr);
    started = p->Directory();
    p->SelectFile("MY.DAT");
    p->Ok_BitBtn->click();
  });
  f->CtlFileName_Lbl->setText(QString::fromStdString(dir.path() + "ctl/MY.DAT"));
  f->CtlFile_BitBtnClick();
  EXPECT_EQ(started, dir.path() + "ctl");
  EXPECT_EQ(f->CtlFileName_Lbl->text().toStdString(), dir.path() + "ctl/MY.DAT");

  // Ending the picker with 2 cancels the choice, and the screen folder stays at its default.
  WhenModal([](QDialog* d) { d->done(2); });
  f->ScrFile_BitBtnClick();
  EXPECT_EQ(f->ScrFileName_Lbl->text().toStdString(), dir.path() + "ScreenFiles");
  f->Ext_BitBtn->click();
}

}  // namespace
