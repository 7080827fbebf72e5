/*
 * Drives the line connection form through the main window's button inside the LinkForms fixture,
 * writing ENVIRON.DAT and CONNECT.DAT into the fixture's folder before each opening. DialogScript
 * answers the numbered message and input prompts in order and records their texts, so each test
 * checks which prompts appeared as well as the widgets' states. Fake UDP and serial links set
 * through Conn_Links() play the far side of a log-in, and where none is set the connect button is
 * refused. CONNECT.DAT is read back after 登録 to show what each choice stores.
 */
#include <QTest>

#include "link/ConnModem.h"
#include "shell/Global_Unit.h"
#include "tests/link/FakeLinks.h"
#include "tests/link/ui/FormFixture.h"

namespace {

// Builds one ENVIRON.DAT line. medium is the field after ATH, and 1 makes the form open on
// Ethernet even when CONNECT.DAT holds the direct cable. direct and pub are the two flags that,
// when both are 0, disable Ct1 and Ct2. The 3 and 05 fields show up in the tests below as COM3 and
// a 5000 ms receive timeout.
std::string Environ(const char* medium, const char* direct = "1", const char* pub = "1") {
  return std::string("/c,/d,/s,1,3,") + direct + "," + pub + ",05,,10,10,10,,ATD,,+++,ATH," + medium +
         ",03,02,11000,0\r\n";
}

class ConnForm : public LinkForms {
 protected:
  // Opens the form from the main window's button; false when it stayed shut.
  bool Open() {
    main->Conn_BitBtn->click();
    return Conn_Frm->isVisible();
  }
};

// First with no ENVIRON.DAT, then with a line too short to use, the form stays shut after one
// prompt and SB_GB stays visible. The inner scope ends the first script before the second starts
// polling.
TEST_F(ConnForm, UnusableSettingsKeepTheFormShut) {
  {
    DialogScript s;
    s.Then(1);
    EXPECT_FALSE(Open());
    EXPECT_EQ(s.Shown(), std::vector<std::string>{"M9006"});
  }
  dir.Write("ENVIRON.DAT", "a,b,c\r\n");
  DialogScript s;
  s.Then(1);
  EXPECT_FALSE(Open());
  EXPECT_EQ(s.Shown(), std::vector<std::string>{"M9026"});
  EXPECT_TRUE(main->SB_GB->isVisible());
}

TEST_F(ConnForm, ShowsTheRegisteredChoiceAndFollowsTheClicks) {
  dir.Write("ENVIRON.DAT", Environ("0"));
  // In order: kind 1 (Ct2, counted from 0, as the stores below show), Br_RdoBtn index 3, a field
  // left at 0, Lt index 1, header 5, number 0312 and an empty address.
  dir.Write("CONNECT.DAT", "1,3,0,1,5,0312,\r\n");
  ASSERT_TRUE(Open());
  TConn_Frm* f = Conn_Frm;
  EXPECT_EQ(f->windowTitle(), U8("回線接続"));
  EXPECT_TRUE(f->Ct2_RdoBtn->isChecked());
  EXPECT_TRUE(f->Br_RdoBtn[3]->isChecked());
  EXPECT_TRUE(f->Lt2_RdoBtn->isChecked());
  EXPECT_EQ(f->Hed_CmbBox->currentText(), "5");
  EXPECT_EQ(f->TEL_Edt->text(), "0312");
  EXPECT_TRUE(f->Tn_GrpBox->isVisible());
  EXPECT_TRUE(f->Mc_GrpBox->isVisible());
  EXPECT_FALSE(f->IPAdd_GrpBox->isVisible());
  EXPECT_EQ(f->Serial().commPortName, "COM3");
  EXPECT_EQ(f->Serial().rcvTimeOutMs, 5000);

  // Each click re-lays the groups at once: Mc2 hides the Tn and Lt groups, Ct1 swaps Mc for Br,
  // and Ct3 swaps Br for the IP address.
  f->Mc2_RdoBtn->click();
  EXPECT_FALSE(f->Tn_GrpBox->isVisible());
  EXPECT_FALSE(f->Lt_GrpBox->isVisible());
  f->Ct1_RdoBtn->click();
  EXPECT_TRUE(f->Br_GrpBox->isVisible());
  EXPECT_FALSE(f->Mc_GrpBox->isVisible());
  f->Ct3_RdoBtn->click();
  EXPECT_FALSE(f->Br_GrpBox->isVisible());
  EXPECT_TRUE(f->IPAdd_GrpBox->isVisible());
  f->Ct2_RdoBtn->click();
  f->Mc1_RdoBtn->click();
  // Leaving Mc1 and coming back to it after the header choice is cleared restores a selection.
  f->Hed_CmbBox->setCurrentIndex(-1);
  f->Mc2_RdoBtn->click();
  f->Mc1_RdoBtn->click();
  EXPECT_EQ(f->Hed_CmbBox->currentIndex(), 0);  // "なし" when none was selected

  // After Exit the main window's SB_GB panel is visible again.
  f->Exit_BitBtn->click();
  EXPECT_FALSE(f->isVisible());
  EXPECT_TRUE(main->SB_GB->isVisible());
}

TEST_F(ConnForm, NoAllowedSerialKindSelectsEthernet) {
  // With both flags at 0 and no CONNECT.DAT, the two serial kinds are disabled and Ethernet is
  // checked instead.
  dir.Write("ENVIRON.DAT", Environ("0", "0", "0"));
  ASSERT_TRUE(Open());
  EXPECT_TRUE(Conn_Frm->Ct3_RdoBtn->isChecked());
  EXPECT_FALSE(Conn_Frm->Ct1_RdoBtn->isEnabled());
  EXPECT_FALSE(Conn_Frm->Ct2_RdoBtn->isEnabled());
  Conn_Frm->Exit_BitBtn->click();
}

TEST_F(ConnForm, KeyFiltersOfNumberAndAddress) {
  dir.Write("ENVIRON.DAT", Environ("0"));
  dir.Write("CONNECT.DAT", "1,3,0,0,n,,\r\n");
  ASSERT_TRUE(Open());
  TConn_Frm* f = Conn_Frm;
  // Lower-case letters are upper-cased and x is refused, while digits, #, * and - pass. The number
  // is capped at 25 characters, so a 26th key changes nothing.
  QTest::keyClicks(f->TEL_Edt, "12r#x*-9");
  EXPECT_EQ(f->TEL_Edt->text(), "12R#*-9");
  f->TEL_Edt->setText(QString(25, '1'));
  QTest::keyClicks(f->TEL_Edt, "2");
  EXPECT_EQ(f->TEL_Edt->text(), QString(25, '1'));

  // Typed from the start of the emptied mask, "10 1a" ends as 100 and 1 in the first two octets,
  // and the letter adds nothing.
  f->Ct3_RdoBtn->click();
  f->Address_MEdt->clear();
  f->Address_MEdt->setFocus();
  f->Address_MEdt->setCursorPosition(0);
  QTest::keyClicks(f->Address_MEdt, "10 1a");
  EXPECT_EQ(f->Address_MEdt->displayText(), "100.1  .   .   ");
  f->Exit_BitBtn->click();
}

TEST_F(ConnForm, StoreWritesTheChoicesAndResetsHiddenControls) {
  dir.Write("ENVIRON.DAT", Environ("0"));
  dir.Write("CONNECT.DAT", "1,3,0,1,5,0312,\r\n");
  ASSERT_TRUE(Open());
  TConn_Frm* f = Conn_Frm;
  f->Ct3_RdoBtn->click();
  f->Address_MEdt->setText("230.1.1.1");
  {
    DialogScript s;
    s.Then(1).Then(1);
    f->Reg_BitBtn->click();
    EXPECT_EQ(s.Shown(), (std::vector<std::string>{"M7008", "M9088"}));
    EXPECT_EQ(dir.Read("CONNECT.DAT"), "1,3,0,1,5,0312,\r\n");
  }
  // A valid address is stored with kind 2. Each octet loses its leading zeros and is right-aligned
  // in three places inside quotes. The hidden Lt, header and number go back to 0, n and empty, on
  // the form as well as in the file.
  f->Address_MEdt->setText("010.000.000.001");
  {
    DialogScript s;
    s.Then(1);
    f->Reg_BitBtn->click();
    EXPECT_EQ(s.Shown(), std::vector<std::string>{"M7008"});
  }
  EXPECT_EQ(dir.Read("CONNECT.DAT"), "2,3,0,0,n,,\" 10.  0.  0.  1\"\r\n");
  EXPECT_EQ(f->TEL_Edt->text(), "");
  EXPECT_TRUE(f->Lt1_RdoBtn->isChecked());
  {
    DialogScript s;
    // Answering M7008 with Cancel leaves the stored Ethernet line untouched, even though Ct1 is
    // now chosen.
    s.Then(2);
    f->Ct1_RdoBtn->click();
    f->Reg_BitBtn->click();  // not overwritten
  }
  EXPECT_EQ(dir.Read("CONNECT.DAT"), "2,3,0,0,n,,\" 10.  0.  0.  1\"\r\n");
  f->Exit_BitBtn->click();
}

// 直結 stored keeps no address: back on the LAN the address is empty, and
// 接続 refuses it until it is typed again.
TEST_F(ConnForm, ADirectCableStoredLeavesTheLanAddressToTypeAgain) {
  dir.Write("ENVIRON.DAT", Environ("0"));
  // This is an Ethernet line with an address. Storing Ct1 writes kind 0 and drops the address
  // field.
  dir.Write("CONNECT.DAT", "2,4,0,0,n,,\"127.  0.  0.  1\"\r\n");
  ASSERT_TRUE(Open());
  Conn_Frm->Ct1_RdoBtn->click();
  {
    DialogScript s;
    s.Then(1);
    Conn_Frm->Reg_BitBtn->click();
  }
  EXPECT_EQ(dir.Read("CONNECT.DAT"), "0,4,0,0,n,,\r\n");
  Conn_Frm->Exit_BitBtn->click();

  // Medium 1 makes the form open on Ct3 with an empty mask, although CONNECT.DAT holds kind 0.
  dir.Write("ENVIRON.DAT", Environ("1"));
  FakeUdp udp;
  // Two scripted UDP replies let the log-in exchange run to its end.
  udp.replies = {{0, std::string("\x03" "abcd")}, {0, std::string("\x04")}};
  Conn_Links().udp = &udp;
  ASSERT_TRUE(Open());
  EXPECT_TRUE(Conn_Frm->Ct3_RdoBtn->isChecked());
  EXPECT_EQ(Conn_Frm->Address_MEdt->displayText(), "   .   .   .   ");
  {
    DialogScript s;
    s.Then(1);
    // Connecting with the empty address brings the same refusal, M9088, as storing a bad one, and
    // no password prompt appears.
    Conn_Frm->Conn_BitBtn->click();
    EXPECT_EQ(s.Shown(), std::vector<std::string>{"M9088"});
  }
  Conn_Frm->Address_MEdt->setText("127.0.0.1");
  DialogScript s;
  s.Then(1, "secret");
  Conn_Frm->Conn_BitBtn->click();
  EXPECT_EQ(s.Shown(), std::vector<std::string>{"P1202"});
  EXPECT_EQ(udp.peerAddress, 0x7F000001u);
}

TEST_F(ConnForm, EthernetLogInSwitchesTheMainWindowToConnected) {
  dir.Write("ENVIRON.DAT", Environ("1"));
  dir.Write("CONNECT.DAT", "2,4,0,0,n,,\"127.  0.  0.  1\"\r\n");
  FakeUdp udp;
  udp.replies = {{0, std::string("\x03" "abcd")}, {0, std::string("\x04")}};
  Conn_Links().udp = &udp;
  ASSERT_TRUE(Open());
  EXPECT_EQ(Conn_Frm->Address_MEdt->displayText(), "127.  0.  0.  1");
  DialogScript s;
  s.Then(1, "secret");
  Conn_Frm->Conn_BitBtn->click();
  EXPECT_EQ(s.Shown(), std::vector<std::string>{"P1202"});
  EXPECT_EQ(udp.peerAddress, 0x7F000001u);
  // The log-in makes exactly two UDP sends. The second carries, from byte 16, a zero byte, the
  // byte 6 and the six letters of the password.
  ASSERT_EQ(udp.calls.size(), 2u);
  EXPECT_EQ(udp.calls[1].payload.substr(16), std::string("\0\x06secret", 8));
  EXPECT_FALSE(Conn_Frm->isVisible());
  EXPECT_TRUE(main->SB_GB->isVisible());
  EXPECT_TRUE(main->isVisible());
  // Once connected, Disc is the only one of these three main-window buttons that is enabled, and
  // the status bar names the medium. The wait cursor is gone.
  EXPECT_FALSE(main->Conn_BitBtn->isEnabled());
  EXPECT_TRUE(main->Disc_BitBtn->isEnabled());
  EXPECT_FALSE(main->Env_BitBtn->isEnabled());
  EXPECT_EQ(main->Main_StsBar->currentMessage(), U8("回線接続されています。([Ethernet])"));
  EXPECT_EQ(udp.mainFormSet, 1);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ConnForm, SerialLogInOverTheDirectCable) {
  dir.Write("ENVIRON.DAT", Environ("0"));
  dir.Write("CONNECT.DAT", "0,4,0,0,n,,\r\n");
  FakeSerial port;
  std::string typed;
  // The fake port answers the 0x03 byte with an 18-byte reply and forgets what was typed. Every
  // other write is collected until CR, which gets a second 18-byte reply only when 1234 was
  // collected.
  port.respond = [&](const std::string& w) -> std::string {
    if (w == "\x03") typed.clear();
    if (w == "\x03") return std::string("\x88\x91\xC3\xDE\xA8\x2D\xD7\x2D\x49\x44        ", 18);
    if (w == "\r") return typed == "1234" ? std::string("\x88\x91SET MODE        ", 18) : std::string();
    typed += w;
    return "";
  };
  Conn_Links().serial = &port;
  ASSERT_TRUE(Open());
  DialogScript s;
  // The first password, 99, gets no reply, so M9201 is shown and the prompt comes again; 1234 then
  // logs in.
  s.Then(1, "99").Then(1).Then(1, "1234");
  Conn_Frm->Conn_BitBtn->click();
  EXPECT_EQ(s.Shown(), (std::vector<std::string>{"P1201", "M9201", "P1201"}));
  // The port opens as COM3 at 9600 bps, and EthernetMode stays 0 for a serial link.
  EXPECT_EQ(port.openedName, "COM3");
  EXPECT_EQ(port.setupBps, 9600);
  EXPECT_EQ(EthernetMode.load(), 0);
  EXPECT_FALSE(Conn_Frm->isVisible());
  EXPECT_EQ(main->Main_StsBar->currentMessage(), U8("回線接続されています。([直結],[９６００ｂｐｓ])"));
  EXPECT_TRUE(main->Disc_BitBtn->isEnabled());
}

TEST_F(ConnForm, TheUnwiredLinksRefuseToOpen) {
  // No fake links are set here. Connecting over Ethernet shows M9087, and after switching to Ct1
  // the direct cable shows M9081; the form stays up and usable.
  dir.Write("ENVIRON.DAT", Environ("1"));
  dir.Write("CONNECT.DAT", "2,4,0,0,n,,\"127.  0.  0.  1\"\r\n");
  ASSERT_TRUE(Open());
  DialogScript s;
  s.Then(1).Then(1);
  Conn_Frm->Conn_BitBtn->click();
  Conn_Frm->Ct1_RdoBtn->click();
  Conn_Frm->Conn_BitBtn->click();
  EXPECT_EQ(s.Shown(), (std::vector<std::string>{"M9087", "M9081"}));
  EXPECT_TRUE(Conn_Frm->isVisible());
  EXPECT_TRUE(Conn_Frm->isEnabled());
  Conn_Frm->Exit_BitBtn->click();
  // Still disconnected: the main window is back as it was.
  EXPECT_TRUE(main->Conn_BitBtn->isEnabled());
}

}  // namespace
