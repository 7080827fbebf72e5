/*
 * Tests of the main window TMain_Frm, from its start-up work-file cleanup and button states
 * through subforms, questions, the disconnect notice, printer setup and the reading of Orvo.Inf.
 * Each fixture test writes an SJIS message file, points the program folder at a temporary
 * directory and only then builds the form. Behaviour is observed through the static
 * TMain_Frm::Hooks(), whose lambdas stand in for the real handlers, and through globals such as
 * LastButton, OperationKind and SystemType. Dialogs are answered by WhenModal callbacks registered
 * before the click that opens them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include "platform/ui/QtText.h"
#include "shell/Global_Unit.h"
#include "shell/orvo/ComDlg_Unit.h"
#include "shell/orvo/Common_Unit.h"
#include "shell/orvo/Main_Unit.h"
#include "shell/ui/Conf_Unit.h"
#include "tests/support/CupsPdf.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui/ModalHelper.h"
#include "tests/support/ui/NoPrinter.h"
#include "tests/support/ui/QueuedClick.h"
#include "tests/link/ui/DialogScript.h"

namespace {

class MainForm : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each SJIS line reads number=title,text,...; the titles and texts of 9026 and 9091 are what
    // the precheck and printer tests compare against.
    dir.Write("MSGDLG.DAT", SjisLines({"J7101=回線切断,切断しますか？,1,1",
                                       "J7102=終了,終了しますか？,1,1",
                                       "J9026=エラー,設定が不正です。,1,0",
                                       "J9091=エラー,プリンタがありません。,1,0"}));
    Main_SetProgramFolder(dir.path());
    // Hooks are static and shared by every test, so they are reset on both sides; otherwise a
    // lambda capturing a finished test's locals could still be called.
    TMain_Frm::Hooks() = {};
    form = new TMain_Frm();
  }
  void TearDown() override {
    delete form;
    TMain_Frm::Hooks() = {};
  }
  TempDir dir;
  TMain_Frm* form = nullptr;
};

// Twelve flags in a fixed order: Conn, Disc, Tel, Save, Load, Edit, Spd, Dump, Env, Prn, End,
// KTel. The expected vectors below index by this order.
std::vector<bool> States(TMain_Frm* f) {
  return {f->Conn_BitBtn->isEnabled(), f->Disc_BitBtn->isEnabled(), f->Tel_BitBtn->isEnabled(),
          f->Save_BitBtn->isEnabled(), f->Load_BitBtn->isEnabled(), f->Edit_BitBtn->isEnabled(),
          f->Spd_BitBtn->isEnabled(),  f->Dump_BitBtn->isEnabled(), f->Env_BitBtn->isEnabled(),
          f->Prn_BitBtn->isEnabled(),  f->End_BitBtn->isEnabled(),  f->KTel_BitBtn->isEnabled()};
}

TEST(MainFormStart, DeletesLeftOverWorkFilesOfItsFolderOnly) {
  TempDir d;
  d.Write("Icx1A.tmp", "");
  d.Write("DBS00FF.TMP", "");
  d.Write("G_P0001.TMP", "");
  d.Write("sub/Icx2.tmp", "");
  // The chmod must succeed, or the file's survival would prove nothing about a read-only file
  // being left alone.
  ASSERT_EQ(::chmod(d.Write("LER2024.TMP", "").c_str(), 0444), 0);  // no program's name
  Main_SetProgramFolder(d.path());
  TMain_Frm f;
  EXPECT_EQ(ProgramDir, d.path());
  EXPECT_FALSE(d.Exists("Icx1A.tmp"));
  EXPECT_FALSE(d.Exists("DBS00FF.TMP"));
  EXPECT_TRUE(d.Exists("G_P0001.TMP"));
  EXPECT_TRUE(d.Exists("sub/Icx2.tmp"));
  EXPECT_TRUE(d.Exists("LER2024.TMP"));
}

TEST_F(MainForm, StartsDisconnectedWithItsCaptions) {
  // Disconnected, only Disc, Tel, Save and Load (indexes 1 to 4) are disabled.
  EXPECT_EQ(States(form), (std::vector<bool>{true, false, false, false, false, true, true, true,
                                             true, true, true, true}));
  EXPECT_EQ(form->Conn_BitBtn->text(), U8("回線接続"));
  EXPECT_EQ(form->KTel_BitBtn->text(), U8("漢字電話機電話帳"));
  EXPECT_EQ(form->End_BitBtn->text(), U8("システム終了"));
  EXPECT_EQ(form->Main_StsBar->currentMessage(), U8("回線は切断されています。"));
  EXPECT_EQ(DisconnectedText, Sjis("回線は切断されています。"));
  EXPECT_EQ(PrintProgressCaption, Sjis("印刷中"));
  EXPECT_EQ(form->width(), 633);
  EXPECT_EQ(form->height(), 453);
}

TEST_F(MainForm, ShowingFillsTheDataKindTable) {
  // SystemType is global; it is set back to 0 at the end, and EXPECT failures do not skip that
  // reset.
  SystemType = 1;
  DataFileName.fill("");
  form->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(DataFileName[2], "SdIdCard.DAT");
  EXPECT_FALSE(form->windowTitle().isEmpty());
  SystemType = 0;
}

TEST_F(MainForm, ButtonStatesFollowTheConnection) {
  form->Main_StsBar->showMessage("connected");
  Common_SetConnected();
  // Connected, the pattern flips for the first five buttons, and Env and End are disabled as well.
  EXPECT_EQ(States(form), (std::vector<bool>{false, true, true, true, true, true, true, true,
                                             false, true, false, true}));
  EXPECT_EQ(form->Main_StsBar->currentMessage(), QString("connected"));  // unchanged
  form->SB_GB->hide();
  Common_SetDisconnected();
  EXPECT_TRUE(form->SB_GB->isHidden());  // neither routine touches the group
  EXPECT_EQ(form->Main_StsBar->currentMessage(), U8("回線は切断されています。"));
}

TEST_F(MainForm, SubformOpensBelowTheTopAndReturnFocusesTheButton) {
  form->show();
  QWidget sub;
  sub.resize(200, 100);
  TMain_Frm::Hooks().environment = [&sub](TMain_Frm* m) { m->OpenSubform(&sub); };
  form->Env_BitBtn->click();
  EXPECT_EQ(LastButton, form->Env_BitBtn);
  EXPECT_TRUE(sub.isVisible());
  EXPECT_TRUE(form->SB_GB->isHidden());
  // The subform stands at the main frame's left edge, 20 px below the frame's top.
  EXPECT_EQ(sub.pos(), QPoint(form->frameGeometry().left(), form->frameGeometry().top() + 20));
  sub.hide();
  Common_ReturnToMain();
  EXPECT_FALSE(form->SB_GB->isHidden());

  // A button disabled meanwhile does not get the focus.
  form->Env_BitBtn->click();
  // Connecting disables Env, so the return that follows must leave the focus on Conn.
  Common_SetConnected();
  form->Conn_BitBtn->setFocus();
  Common_ReturnToMain();
  EXPECT_FALSE(form->Env_BitBtn->hasFocus());
}

TEST_F(MainForm, FailedPrecheckShowsItsNumberAndOpensNothing) {
  form->show();
  QWidget sub;
  QString shown;
  // A precheck that returns a message number shows that message (title エラー) instead of opening the
  // subform. The button is still recorded in LastButton.
  TMain_Frm::Hooks().connect = [&sub](TMain_Frm* m) { m->OpenSubform(&sub, [] { return 9026; }); };
  WhenModal([&shown](QDialog* d) {
    shown = d->windowTitle();
    d->done(1);
  });
  form->Conn_BitBtn->click();
  EXPECT_EQ(shown, U8("エラー"));
  EXPECT_FALSE(sub.isVisible());
  EXPECT_FALSE(form->SB_GB->isHidden());
  EXPECT_EQ(LastButton, form->Conn_BitBtn);
}

TEST_F(MainForm, OperationButtonsSetTheirKindFirst) {
  int seen = -1;
  // Each hook records OperationKind at the moment the handler calls it, which shows the kind is
  // set before the hook runs: Load gives 1, Spd gives 2.
  TMain_Frm::Hooks().load = [&seen](TMain_Frm*) { seen = OperationKind; };
  TMain_Frm::Hooks().speedDial = [&seen](TMain_Frm*) { seen = OperationKind; };
  Common_SetConnected();
  SelectionReturn = 1;
  form->Load_BitBtn->click();
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(SelectionReturn, 0);
  form->Spd_BitBtn->click();
  EXPECT_EQ(seen, 2);
  DumpMode = 0;
  form->Dump_BitBtn->click();
  EXPECT_EQ(DumpMode, 1);
}

TEST_F(MainForm, CancelledDisconnectAndEndChangeNothing) {
  form->show();
  bool closed = false;
  TMain_Frm::Hooks().disconnect = [&closed](TMain_Frm*) { closed = true; };
  Common_SetConnected();
  // An answer of 2 is the cancel of the question; 1 is the yes used further down.
  WhenModal([](QDialog* d) { d->done(2); });
  form->Disc_BitBtn->click();
  EXPECT_FALSE(closed);
  EXPECT_TRUE(form->Disc_BitBtn->isEnabled());

  // A click on 回線接続 made while the log-off held the window is no
  // connection afterwards.
  int connects = 0;
  TMain_Frm::Hooks().connect = [&connects](TMain_Frm*) { ++connects; };
  TMain_Frm::Hooks().disconnect = [&closed, this](TMain_Frm*) {
    closed = true;
    // The click is queued while the disconnect handler is still running; processEvents below
    // delivers it, and it must not reach the connect hook.
    PostClick(form->Conn_BitBtn);
  };
  WhenModal([](QDialog* d) { d->done(1); });
  form->Disc_BitBtn->click();
  QApplication::processEvents();
  EXPECT_EQ(connects, 0);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(form->Conn_BitBtn->isEnabled());
  EXPECT_FALSE(form->Disc_BitBtn->isEnabled());
  EXPECT_TRUE(form->isEnabled());

  // End is cancelled first and then confirmed; only the confirmed end hides the form.
  WhenModal([](QDialog* d) { d->done(2); });
  form->End_BitBtn->click();
  EXPECT_TRUE(form->isVisible());
  // The close box does nothing either.
  form->close();
  EXPECT_TRUE(form->isVisible());
  WhenModal([](QDialog* d) { d->done(1); });
  form->End_BitBtn->click();
  EXPECT_FALSE(form->isVisible());
}

TEST_F(MainForm, DisconnectNoticeClosesTheLinkAndShowsTheLostLine) {
  int notices = 0;
  TMain_Frm::Hooks().disconnectNotice = [&notices] { ++notices; };
  Common_SetConnected();
  // The event numbered QEvent::User + 204 is the disconnect notice. With the button group visible,
  // the hook runs and the buttons return to the disconnected pattern.
  QCoreApplication::postEvent(form, new QEvent(static_cast<QEvent::Type>(QEvent::User + 204)));
  QCoreApplication::processEvents();
  EXPECT_EQ(notices, 1);
  EXPECT_TRUE(form->Conn_BitBtn->isEnabled());
  EXPECT_FALSE(form->Disc_BitBtn->isEnabled());

  // With a subform open, that form notices the lost line itself.
  Common_SetConnected();
  // With SB_GB hidden, standing for an open subform, the hook still runs but the main form leaves
  // the buttons connected.
  form->SB_GB->hide();
  QCoreApplication::postEvent(form, new QEvent(static_cast<QEvent::Type>(QEvent::User + 204)));
  QCoreApplication::processEvents();
  EXPECT_EQ(notices, 2);
  EXPECT_TRUE(form->Disc_BitBtn->isEnabled());
}

// The printer setup's button: the title of the dialog it showed and, for a
// message, its text.
struct PrinterSetupShown {
  QString title, message;
};
// Answers whichever dialog comes with 0 and keeps its title, plus the label text when it is a
// TConf_Dlg. LastButton is preset to Env, so a change would show the printer button recording
// itself.
PrinterSetupShown PressPrinterSetup(TMain_Frm* form) {
  PrinterSetupShown shown;
  WhenModal([&shown](QDialog* d) {
    shown.title = d->windowTitle();
    if (auto* c = dynamic_cast<TConf_Dlg*>(d)) shown.message = c->Msg_Lbl->text();
    d->done(0);
  });
  LastButton = form->Env_BitBtn;
  form->Prn_BitBtn->click();
  EXPECT_EQ(LastButton, form->Env_BitBtn);  // no subform: the last one stays
  return shown;
}

TEST_F(MainForm, PrinterSetupWithNoPrinterReachableShowsItsMessage) {
  {
    NoPrinter none;
    const PrinterSetupShown shown = PressPrinterSetup(form);
    EXPECT_EQ(shown.message, U8("プリンタがありません。"));
  }
  // A server that takes the connection and never answers knows no printer
  // within seconds, not after the print system's minute. Meanwhile the
  // window shows the hourglass and takes nothing: neither a second press,
  // nor the viewer, nor the end, after which the message would come with
  // no window.
  form->show();
  int viewers = 0;
  TMain_Frm::Hooks().dumpViewer = [&viewers](TMain_Frm*) { ++viewers; };
  bool disabled = false, hourglass = false;
  // This timer fires during the blocking printer search. It samples the disabled state and the
  // wait cursor, then tries three clicks and a direct handler call, none of which may take effect.
  QTimer::singleShot(50, form, [&] {
    disabled = !form->isEnabled();
    hourglass = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    for (QPushButton* b : {form->Prn_BitBtn, form->Dump_BitBtn, form->End_BitBtn}) b->click();
    form->Prn_BitBtnClick();
  });
  // Connections are accepted and never answered, so the search can only end through the program's
  // own time limit.
  cupspdf::NoScheduler silent(cupspdf::NoScheduler::kSilent);
  QElapsedTimer took;
  took.start();
  DialogScript s;
  // Two answers are queued, but only one message may appear; a second would mean the second press
  // got through.
  s.Then(1).Then(1);
  LastButton = form->Env_BitBtn;
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  form->Prn_BitBtn->setFocus();
  // A real key press, so the focus after the message can be checked against the pressed button.
  QTest::keyClick(form->Prn_BitBtn, Qt::Key_Space);
  // 20 s bounds the time, well under the print system's minute that the comment above contrasts it
  // with.
  EXPECT_LT(took.elapsed(), 20000);
  EXPECT_EQ(s.Shown(), std::vector<std::string>{"プリンタがありません。"});
  EXPECT_TRUE(disabled);
  EXPECT_TRUE(hourglass);
  EXPECT_EQ(viewers, 0);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(LastButton, form->Env_BitBtn);
  // The window took nothing while it looked: the focus is back on the
  // button pressed, not on the first button, 回線接続.
  EXPECT_EQ(form->focusWidget(), form->Prn_BitBtn);
}

TEST_F(MainForm, PrinterSetupWithTheDefaultPrinterOpensTheSetupDialog) {
  if (cupspdf::DefaultPrinter().empty()) GTEST_SKIP() << "no default printer (the test command sets one up)";
  const PrinterSetupShown shown = PressPrinterSetup(form);
  EXPECT_EQ(shown.title, U8("プリンタの設定"));
  EXPECT_TRUE(shown.message.isEmpty());
}

}  // namespace

#include "orvo/ORVO_Main.h"

namespace {

TEST(Startup, BadSystemTypeShowsItsMessageAndEnds) {
  // Three malformed values and an empty file, each in a fresh folder with its own message file.
  for (const char* content : {"3\r\n", "-1", "word", ""}) {
    TempDir d;
    d.Write("Orvo.Inf", content);
    d.Write("MSGDLG.DAT", SjisLines({"J0501=エラー,システム種別が読めません。,1,0"}));
    Main_SetProgramFolder(d.path());
    QString shown;
    WhenModal([&shown](QDialog* dlg) {
      // The cast assumes the dialog shown is a TConf_Dlg.
      shown = static_cast<TConf_Dlg*>(dlg)->Msg_Lbl->text();
      dlg->done(1);
    });
    // Streaming the content names the case that failed.
    EXPECT_FALSE(ORVO_CreateForms()) << content;
    EXPECT_EQ(shown, U8("システム種別が読めません。"));
    EXPECT_FALSE(Main_Frm->isVisible());
    // Main_Frm exists even after a failed start, so the test deletes it before the next round.
    delete Main_Frm;
  }
}

TEST(Startup, TypeTwoStartsAsTypeZero) {
  TempDir d;
  // A file holding 2 starts the program, and SystemType then reads 0.
  d.Write("Orvo.Inf", "2\r\n");
  Main_SetProgramFolder(d.path());
  EXPECT_TRUE(ORVO_CreateForms());
  EXPECT_EQ(SystemType, 0);
  delete Main_Frm;
}

}  // namespace
