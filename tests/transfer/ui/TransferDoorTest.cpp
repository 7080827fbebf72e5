// An impatient dealer on the selection form and the viewer: a handler's own
// accelerator, then a second accelerator or the window manager's close a
// few tens of milliseconds later, while the first button is still down or
// its question or print is under way. The second press must not act: the
// form stays behind the question, the main window stays shut until the
// activity is handed over, one session is opened and one listing printed.
#include <QPrinter>
#include <filesystem>
#include <optional>
#include <QTest>

#include "link/UDP_Unit.h"
#include "link/ui/UserTimerTicks.h"
#include "shell/orvo/Common_Unit.h"
#include "shell/ui/Conf_Unit.h"
#include "shell/ui/Printer.h"
#include "tests/exchange/FakeSave.h"
#include "tests/exchange/FakeUdp.h"
#include "tests/link/ui/DialogScript.h"
#include "tests/support/CupsPdf.h"
#include "tests/support/ui/QueuedClick.h"
#include "tests/support/ui/DoorKeys.h"
#include "tests/transfer/ui/TransferFormFixture.h"
#include "transfer/Save_Engine.h"
#include "transfer/ui/LErr_Unit.h"
#include "transfer/ui/Save_Unit.h"
#include "transfer/ui/SelectionHost.h"

namespace {

enum class Form { SaveAll0, SaveAll1, Load0, ViewerPrint, ViewerDelete, ViewerFolder };

struct Row {
  const char* what;
  Form form;
  Qt::Key first;   // with Alt
  Qt::Key second;  // with Alt, or kAltF4
  int gapMs;
  std::vector<std::string> shown;   // the questions, in order
  std::vector<std::string> opened;  // what the selection form handed over
};

// Long enough that its print (a few hundred milliseconds) still runs when
// the late close comes.
constexpr int kDumpLines = 20000;

class TransferDoor : public TransferForms {
 protected:
  void SetUp() override {
    dir.Write("INPDLG.DAT", "J1401=T,P1401,L,30,*,,1,1\r\n");
    std::string msgs;
    for (const char* n : {"7013", "7501", "7901"}) msgs += std::string("J") + n + "=T,M" + n + ",1,1\r\n";
    OpenMainWindow(msgs);
    saved_ = Selection_Host();
    SelectionHost& h = Selection_Host();
    h.openSave = [this] { opened.push_back("save"); };
    h.openLoad = [this] { opened.push_back("load"); };
    h.openSpeedDial = [this] { opened.push_back("speed"); };
    h.openViewer = [this](const std::string&) { opened.push_back("viewer"); };
    dir.Write("data/CONTROL.DAT", "@Keys;M01\r\n");
    dir.Write("data/SdSystem.DAT", "!sys\r\n");
    dir.Write("data/PrgSetAll.DAT", "!all\r\n");
    dir.Write("ENVIRON.DAT", dir.path() + "data/CONTROL.DAT," + dir.path() + "data,a,b,c,d,e,f,g,h,i,j,k,l,m,n,o\r\n");
    for (int i = 1; i <= kDumpLines; ++i) dump += "DUMP LINE " + std::to_string(i) + "\r\n";
    Common_SetConnected();
  }
  void TearDown() override {
    Orvo_Printer()->setOutputFileName(QString());
    delete LErr_Frm;
    TransferForms::TearDown();
    Selection_Host() = saved_;
    SystemType = 0;
    Global_FillDataKinds(0);
    Save_SetTiming(SaveTiming{});
    Udp_Close();
    EthernetMode = 0;
  }
  // The form of the row, open, with the row's data chosen.
  QWidget* Open(Form f) {
    if (f == Form::SaveAll0 || f == Form::SaveAll1 || f == Form::Load0) {
      SystemType = f == Form::SaveAll1 ? 1 : 0;
      Global_FillDataKinds(SystemType);
      if (f == Form::Load0) main->Load_BitBtn->click();
      else main->Save_BitBtn->click();
      TFSel_Frm* s = SystemType == 1 ? static_cast<TFSel_Frm*>(FSelZNT_Frm) : FSel_Frm;
      // Every program setting: the fourth row of type 0, the sixth of type 1.
      s->Dsyu_OTabLstBox->setCurrentRow(f == Form::SaveAll1 ? 5 : f == Form::SaveAll0 ? 3 : 0);
      return s;
    }
    dir.Write("data/d.DMP", dump);
    main->Dump_BitBtn->click();
    LErr_Frm->FileName_OTabLstBox->setCurrentRow(0);
    QApplication::processEvents();
    return LErr_Frm;
  }
  std::string dump;
  std::vector<std::string> opened;
  SelectionHost saved_;
};

TEST_F(TransferDoor, ASecondKeyDuringAHandlerGoesNowhere) {
  const std::vector<std::string> overwrite{"M7013", "P1401"};
  const std::vector<Row> rows{
      {"save every setting, then back", Form::SaveAll0, Qt::Key_D, Qt::Key_E, 10, overwrite, {"save"}},
      {"save every setting, then close", Form::SaveAll0, Qt::Key_D, kAltF4, 30, overwrite, {"save"}},
      {"save every setting, then confirm again", Form::SaveAll0, Qt::Key_D, Qt::Key_D, 150, overwrite, {"save"}},
      {"type 1: save every setting, then back", Form::SaveAll1, Qt::Key_D, Qt::Key_E, 10, overwrite, {"save"}},
      {"load, then back", Form::Load0, Qt::Key_D, Qt::Key_E, 20, {"M7501"}, {"load"}},
      {"viewer: print, then close", Form::ViewerPrint, Qt::Key_P, kAltF4, 50, {}, {}},
      {"viewer: print, then back", Form::ViewerPrint, Qt::Key_P, Qt::Key_E, 20, {}, {}},
      {"viewer: print, then a late close", Form::ViewerPrint, Qt::Key_P, kAltF4, 150, {}, {}},
      {"viewer: delete, then back", Form::ViewerDelete, Qt::Key_D, Qt::Key_E, 30, {"M7901"}, {}},
      {"viewer: folder, then back", Form::ViewerFolder, Qt::Key_C, Qt::Key_E, 10, {}, {}},
  };
  QPrinter* printer = Orvo_Printer();
  printer->setOutputFormat(QPrinter::PdfFormat);
  const std::string pdf = dir.path() + "dump.pdf";
  printer->setOutputFileName(QString::fromStdString(pdf));
  // The listing as one press alone prints it.
  Open(Form::ViewerPrint);
  LErr_Frm->Prn_BitBtnClick();
  const int wholePages = cupspdf::PdfPages(pdf);
  ASSERT_GE(wholePages, 2);
  LErr_Frm->Ext_BitBtn->click();
  ASSERT_FALSE(LErr_Frm->isVisible());

  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    opened.clear();
    std::filesystem::remove(pdf);
    int picks = 0;
    // The folder picker is up a while, as the dealer looks for a folder.
    SetPathPicker([&picks](QWidget*, PathPickRequest&) {
      ++picks;
      QTest::qWait(150);
      return 2;
    });
    QWidget* form = Open(r.form);
    ASSERT_TRUE(form->isVisible());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // While a question is up, the form stays behind it and the main
    // window's buttons stay away.
    int probes = 0, behind = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      if (!QApplication::activeModalWidget()) return;
      ++probes;
      if (form->isVisible() && !main->SB_GB->isVisible()) ++behind;
    });
    probe.start();
    int prints = 0;
    {
      DialogScript s;
      s.ReadFor(150);
      for (size_t i = 0; i < r.shown.size(); ++i) s.Then(1, "c");
      // Counts the print runs by their progress box.
      std::optional<SecondPress> second;
      if (r.form == Form::ViewerPrint) second.emplace(LErr_Frm->Prn_BitBtn);
      QTimer::singleShot(r.gapMs, form, [form, &r] { DoorPress(form, r.second); });
      DoorPress(form, r.first);
      QTest::qWait(900);
      EXPECT_EQ(s.Shown(), r.shown);
      if (second) prints = second->runs;
    }
    probe.stop();
    EXPECT_EQ(probes, behind);
    EXPECT_EQ(opened, r.opened) << "one session, the one asked for";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    if (!r.opened.empty()) {
      EXPECT_FALSE(form->isVisible()) << "handed over";
      EXPECT_FALSE(main->SB_GB->isVisible());
      Selection_Return({});
      ASSERT_TRUE(form->isVisible());
      static_cast<TFSel_Frm*>(form)->Exit_BitBtn->click();
    } else {
      EXPECT_TRUE(form->isVisible());
      if (r.form == Form::ViewerPrint) {
        EXPECT_EQ(prints, 1);
        EXPECT_EQ(cupspdf::PdfPages(pdf), wholePages);
      }
      EXPECT_EQ(dir.Exists("data/d.DMP"), r.form != Form::ViewerDelete);
      EXPECT_EQ(picks, r.form == Form::ViewerFolder ? 1 : 0);
      LErr_Frm->Ext_BitBtn->click();
    }
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(main->SB_GB->isVisible());
    EXPECT_TRUE(main->SB_GB->isEnabled());
  }
}

}  // namespace

// Fault 2 through the real save over UDP: Alt+D, then Alt+E 10 ms later.
// The exchange sees one save session and nothing else, the file is written
// whole, and the selection form comes back after the save.
TEST_F(TransferDoor, ALateBackUnderTheSaveQuestionOpensOneSession) {
  FakeUdpConfig cfg;
  cfg.requireLogin = false;
  FakeUdpExchange fake(cfg);
  auto store = std::make_shared<FakeSaveStore>();
  std::string err;
  ASSERT_TRUE(fake.Start(&err)) << err;
  ASSERT_EQ(Udp_Init(0, 0x7F000001, fake.Port()), LINK_OK);
  store->AttachTo(fake);
  store->SetLines('0', {"A;\r\n", "B;\r\n"});
  EthernetMode = 1;
  LinkTimeOutSec = 1;
  UserTimer_InstallQtTicks();
  Save_SetTiming({5, 300});
  Selection_Host().openSave = saved_.openSave;
  QWidget* form = Open(Form::SaveAll0);
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  {
    DialogScript s;
    s.ReadFor(150).Then(1).Then(1, "c");
    QTimer::singleShot(10, form, [form] { DoorPress(form, Qt::Key_E); });
    DoorPress(form, Qt::Key_D);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.Done() && Save_Frm && !Save_Frm->Running() && form->isVisible(); },
                                10000));
    EXPECT_EQ(s.Shown(), (std::vector<std::string>{"M7013", "P1401"}));
  }
  EXPECT_EQ(fake.CountOf(0x81), 1) << "one save session";
  EXPECT_EQ(fake.CountOf(0x80) + fake.CountOf(0x83), 0) << "and no other";
  EXPECT_EQ(fake.CountOf(0x8F), 1);
  EXPECT_EQ(dir.Read("data/PrgSetAll.DAT"), "!c\r\nA;\r\nB;\r\n");
  EXPECT_FALSE(main->SB_GB->isVisible());
  static_cast<TFSel_Frm*>(form)->Exit_BitBtn->click();
  EXPECT_TRUE(main->SB_GB->isVisible());
}
