/*
 * Runs the connection flows end to end against fakes: the serial log-in handshake, the UDP log-in
 * exchange, and the Ethernet and serial connect flows that wrap them in prompts, messages and
 * modem steps. SerialExchange plays the exchange, and optionally a modem, behind FakeSerial and
 * answers each write. FakeUdp hands back queued results call by call and records commands,
 * parameters and timers. FakeUi scripts the answers to messages and prompts and mirrors the form's
 * state. Each flow test scripts these fakes, runs one Conn_ call, then checks what was written,
 * what the user saw and the state left in the link, the form and the shared globals, which every
 * fixture resets first.
 */
#include <gtest/gtest.h>

#include <deque>

#include "link/ConnLogin.h"
#include "link/ConnModem.h"
#include "link/UDP_Unit.h"
#include "link/UserTimerUnit.h"
#include "shell/Global_Unit.h"
#include "tests/link/FakeLinks.h"

namespace {

// The exchange's serial log-in on the far side of the fake line (with a
// modem in front of it when asked).
struct SerialExchange {
  // Password the far side accepts, compared with everything typed since the last 0x03.
  std::string password = "1234";
  // When false, 0x03 is answered with 18 filler bytes instead of the banner, so a correct log-in
  // must stop before sending the password.
  bool banner = true;
  // While true, AT command lines and the +++ escape get modem answers instead of reaching the
  // log-in.
  bool modem = false;
  // Answer to any command line containing ATD; set to BUSY to make the dial fail.
  std::string dialAnswer = "CONNECT 9600";
  // Bytes received since the last 0x03; each ordinary write is appended, so the password may
  // arrive one byte per write.
  std::string typed;
  std::string operator()(const std::string& w) {
    // A bare CR has size 1 and skips this branch even in modem mode, which is how the log-in's
    // closing CR reaches the password check.
    if (modem && w.size() > 1 && w.back() == '\r') {
      if (w.find("ATD") != std::string::npos) return "\r\n" + dialAnswer + "\r\n";
      return "\r\nOK\r\n";
    }
    if (modem && w == "+++") return "\r\nOK\r\n";
    // 0x03 starts a fresh log-in: typed is emptied before the banner goes back.
    if (w == "\x03") {
      typed.clear();
      return banner ? std::string(kSerialLoginBanner) : std::string(18, 'x');
    }
    // The closing CR judges what was typed; a wrong password gets an 18-byte error answer, not
    // silence.
    if (w == "\r") return typed == password ? std::string(kSerialLoginAccepted) : std::string("\x88\x91" "ERROR           ", 18);
    typed += w;
    return "";
  }
};

TEST(SerialLogin, SendsThePasswordBytesApartAndChecksBothAnswers) {
  SerialExchange ex;
  FakeSerial p;
  p.respond = [&](const std::string& w) { return ex(w); };
  ASSERT_TRUE(Conn_SerialLogin(p, "1234", 3000));
  // The 3000 ms argument becomes the port's receive time-out.
  EXPECT_EQ(p.rcvTimeOutMs, 3000);
  // The port's input is purged exactly once.
  EXPECT_EQ(p.purges, 1);
  EXPECT_EQ(p.written, std::string("\x03" "1234\r"));
  ASSERT_EQ(p.writes.size(), 6u);
  // Six writes (0x03, '1', '2', '3', '4', CR), each 150 ms after the one before on the fake clock.
  for (size_t i = 1; i < p.writes.size(); ++i) EXPECT_EQ(p.writes[i].atMs - p.writes[i - 1].atMs, 150) << i;

  // The far side now wants another password, so the closing CR draws the error answer and the
  // log-in fails.
  ex.password = "9999";
  FakeSerial wrong;
  wrong.respond = [&](const std::string& w) { return ex(w); };
  EXPECT_FALSE(Conn_SerialLogin(wrong, "1234", 3000));

  // Without the banner the log-in stops after 0x03 and the password is never written.
  ex.banner = false;
  FakeSerial noBanner;
  noBanner.respond = [&](const std::string& w) { return ex(w); };
  EXPECT_FALSE(Conn_SerialLogin(noBanner, "1234", 3000));
  EXPECT_EQ(noBanner.written, "\x03");  // no password goes to a stranger

  // A port that never answers: the wait runs the full 3000 ms time-out on the fake clock before
  // the log-in fails.
  FakeSerial silent;
  EXPECT_FALSE(Conn_SerialLogin(silent, "1234", 3000));
  EXPECT_EQ(silent.clockMs, 3000);

  FakeSerial broken;
  // A failing write is reported as a failed log-in.
  broken.failWriteNo = 0;
  EXPECT_FALSE(Conn_SerialLogin(broken, "1234", 3000));
}

// Shapes a reply as FakeUdp hands it back: the command byte, then the payload; Reply(0x03, "abcd")
// is five bytes.
std::string Reply(uint8_t cmd, std::string payload) { return std::string(1, static_cast<char>(cmd)) + payload; }

TEST(ConnUdpLogin, KeyFromTheSeedAndThePasswordPayload) {
  FakeUdp u;
  // The seed 78 56 34 12 is read lowest byte first, giving 0x12345678, which is XORed with
  // UDP_LOGIN_MASK to form the key.
  u.replies.push_back({0, Reply(0x03, std::string("\x78\x56\x34\x12", 4))});
  u.replies.push_back({0, Reply(0x04, "")});
  // The last argument, 7, lands in PARAM_TIMEOUT, while PARAM_RETRY ends at 2.
  ASSERT_EQ(Conn_UdpLogin(u, "pw", 7), 0);
  ASSERT_EQ(u.calls.size(), 2u);
  EXPECT_EQ(u.calls[0].command, 0x01);
  EXPECT_EQ(u.calls[0].payload, "");
  EXPECT_EQ(u.Param(UdpLinkApi::PARAM_KEY), 0x12345678u ^ UDP_LOGIN_MASK);
  EXPECT_EQ(u.Param(UdpLinkApi::PARAM_TIMEOUT), 7);
  EXPECT_EQ(u.Param(UdpLinkApi::PARAM_RETRY), 2);
  EXPECT_EQ(u.calls[1].command, 0x02);
  // Password payload, 20 bytes: ORVO_APL padded with NULs to 17 bytes, then 0x02, which here
  // equals the length of "pw", then the password itself.
  EXPECT_EQ(u.calls[1].payload, std::string("ORVO_APL\0\0\0\0\0\0\0\0\0\x02pw", 20));
}

TEST(ConnUdpLogin, FailuresAndWhenTheLogOffGoesOut) {
  const std::string logOff("\0\0\0\x41", 4);
  struct Case {
    std::vector<std::pair<int, std::string>> replies;
    int flush;
    int result;
    bool logOffSent;
  };
  std::string seed = Reply(0x03, "abcd");
  // Each case queues one result per expected call: the first for the 0x01 request, a second for
  // the 0x02 password. In these cases the log-off (0x05 with payload 00 00 00 41) goes out after
  // no answer (code 4), a seed under four bytes or code 102, but not after a failed flush, a link
  // error or a notice. Only a notice at 0x02 returns 101 itself; every other failure returns 1.
  for (const Case& c : std::vector<Case>{
           {{}, 1, 1, false},                                     // flush failed
           {{{4, ""}}, 0, 1, true},                               // no answer to 0x01
           {{{1, ""}}, 0, 1, false},                              // link error
           {{{101, ""}}, 0, 1, false},                            // notice at 0x01
           {{{0, Reply(0x03, "abc")}}, 0, 1, true},               // too short for a key
           {{{0, seed}, {101, ""}}, 0, 101, false},               // notice at 0x02
           {{{0, seed}, {1, ""}}, 0, 1, false},                   // link error at 0x02
           {{{0, seed}, {4, ""}}, 0, 1, true},                    // password refused by silence
           {{{0, seed}, {102, ""}}, 0, 1, true}}) {
    FakeUdp u;
    u.flushResult = c.flush;
    for (auto& r : c.replies) u.replies.push_back(r);
    EXPECT_EQ(Conn_UdpLogin(u, "pw", 3), c.result);
    // When sent, the log-off is the last call made.
    bool sent = !u.calls.empty() && u.calls.back().command == 0x05;
    EXPECT_EQ(sent, c.logOffSent) << c.replies.size() << " " << c.result;
    if (sent) {
      EXPECT_EQ(u.calls.back().payload, logOff);
    }
  }
}

// The form and main window as the flows see them.
struct FakeUi : ConnUi {
  // Numbers of the messages shown, in order.
  std::vector<int> messages;
  std::deque<int> answers;  // to messages; 1 when none left
  // Scripted prompt results: first the prompt's return, second the text handed back when that
  // return is 1.
  std::deque<std::pair<int, std::string>> prompts;
  std::vector<int> promptNumbers;
  bool enabled = true, mainHidden = false, closed = false, terminal = false;
  int hourglass = 0;  // counted, as the form counts it
  int awaiting = 0;   // inside Await
  // Stay -1 until Connected reports the link kind and speed.
  int connectedKind = -1, connectedSpeed = -1;
  // What the link looked like when each message showed.
  std::function<void()> onMessage;

  // Records the number and runs onMessage before answering; an empty script answers 1, which lets
  // the flow go on, while 2 stops it, as the cancel tests show.
  int Message(int n) override {
    messages.push_back(n);
    if (onMessage) onMessage();
    if (answers.empty()) return 1;
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  // Returns 2 once the script runs out, which the flows take as a cancel; only a scripted 1 writes
  // the text back.
  int Prompt(int n, std::string& text) override {
    promptNumbers.push_back(n);
    if (prompts.empty()) return 2;
    auto p = prompts.front();
    prompts.pop_front();
    if (p.first == 1) text = p.second;
    return p.first;
  }
  void SetFormEnabled(bool on) override { enabled = on; }
  // Counts nesting so an unbalanced switch-off would show; the count never drops below zero.
  void SetHourglass(bool on) override {
    if (on) ++hourglass;
    else if (hourglass > 0) --hourglass;
  }
  void SetMainHidden(bool h) override { mainHidden = h; }
  void Connected(int kind, int speed) override {
    connectedKind = kind;
    connectedSpeed = speed;
  }
  void CloseForm() override { closed = true; }
  void EnterTerminal() override { terminal = true; }
  void* TimerOwner() override { return nullptr; }
  // Runs the work at once and holds awaiting raised during it, so the line fakes can tell whether
  // a write or pause happened inside an Await.
  bool Await(const std::function<bool()>& work) override {
    ++awaiting;
    bool r = work();
    --awaiting;
    return r;
  }
};

class EthernetFlow : public ::testing::Test {
 protected:
  // Globals the Ethernet flow reads; EthernetMode starts off so a successful log-in can be seen to
  // set it.
  void SetUp() override {
    UdpOwnPort = 0;
    UdpRemotePort = 11000;
    LinkTimeOutSec = 3;
    EthernetMode = 0;
  }
  // A log-in leaves the Ethernet mode on; the serial tests after it in the
  // same process expect it off.
  void TearDown() override { EthernetMode = 0; }
  FakeUdp u;
  FakeUi ui;
  // A valid seed reply: command 0x03 with a four-byte payload.
  std::string seed = Reply(0x03, "abcd");
};

TEST_F(EthernetFlow, NoticeThenSuccess) {
  ui.prompts = {{1, "bad"}, {1, "good"}};
  // Replies in call order: a seed, a notice (101) at the first password, a fresh seed, then the
  // accepted 0x04. The notice makes the flow show 9203 and ask again.
  u.replies = {{0, seed}, {101, ""}, {0, seed}, {0, Reply(0x04, "")}};
  ASSERT_EQ(Conn_ConnectEthernet(u, ui, "127.  0.  0.  1"), CONN_FLOW_CONNECTED);
  EXPECT_EQ(u.peerAddress, 0x7F000001u);
  EXPECT_EQ(ui.messages, std::vector<int>{9203});
  EXPECT_EQ(ui.promptNumbers, (std::vector<int>{1202, 1202}));
  // Only the accepted password is kept in the global.
  EXPECT_EQ(LoginPassword, "good");
  EXPECT_EQ(EthernetMode.load(), 1);
  // The abort flag is left cleared after the log-in.
  EXPECT_EQ(u.Param(UdpLinkApi::PARAM_ABORT), 0);
  EXPECT_EQ(ui.connectedKind, CONN_ETHERNET);
  EXPECT_TRUE(ui.closed);
  EXPECT_TRUE(ui.enabled);
  EXPECT_FALSE(ui.hourglass);
  EXPECT_FALSE(ui.mainHidden);
  // The main form is registered with the link once here, and not at all after a failed log-in.
  EXPECT_EQ(u.mainFormSet, 1);
  EXPECT_EQ(u.closes, 0);
  // A started timer served the log-in and was dropped at the end.
  ASSERT_EQ(u.timersSet.size(), 2u);
  EXPECT_NE(u.timersSet[0], nullptr);
  EXPECT_EQ(u.timer, nullptr);
}

TEST_F(EthernetFlow, FailedLogInClosesTheLinkAndFreesTheForm) {
  ui.prompts = {{1, "x"}};
  // The password draws code 4 at 0x02, so the flow shows 9202, closes the link it opened and
  // leaves the form enabled and open.
  u.replies = {{0, seed}, {4, ""}};
  EXPECT_EQ(Conn_ConnectEthernet(u, ui, "10.0.0.1"), CONN_FLOW_STOPPED);
  EXPECT_EQ(ui.messages, std::vector<int>{9202});
  EXPECT_EQ(u.closes, 1);
  EXPECT_TRUE(ui.enabled);
  EXPECT_FALSE(ui.hourglass);
  EXPECT_EQ(u.mainFormSet, 0);
  EXPECT_EQ(u.timer, nullptr);
  EXPECT_FALSE(ui.closed);
}

TEST_F(EthernetFlow, RefusalsBeforeTheLogIn) {
  EXPECT_EQ(Conn_ConnectEthernet(u, ui, "230.  1.  1.  1"), CONN_FLOW_STOPPED);
  EXPECT_EQ(ui.messages, std::vector<int>{9088});
  EXPECT_EQ(u.closes, 0);
  EXPECT_TRUE(ui.promptNumbers.empty());

  ui.messages.clear();
  u.initResult = 103;  // someone else's link stays open
  EXPECT_EQ(Conn_ConnectEthernet(u, ui, "10.0.0.1"), CONN_FLOW_STOPPED);
  EXPECT_EQ(ui.messages, std::vector<int>{9087});
  EXPECT_EQ(u.closes, 0);

  ui.messages.clear();
  // Any other failing init result is followed by a close, with the same message 9087.
  u.initResult = 1;
  EXPECT_EQ(Conn_ConnectEthernet(u, ui, "10.0.0.1"), CONN_FLOW_STOPPED);
  EXPECT_EQ(ui.messages, std::vector<int>{9087});
  EXPECT_EQ(u.closes, 1);

  // Cancelling the password prompt closes the link.
  u.initResult = 0;
  ui.messages.clear();
  EXPECT_EQ(Conn_ConnectEthernet(u, ui, "10.0.0.1"), CONN_FLOW_STOPPED);
  EXPECT_TRUE(ui.messages.empty());
  // The empty prompt script makes Prompt return 2; closes also counts the earlier round, hence 2.
  EXPECT_EQ(u.closes, 2);
  EXPECT_TRUE(ui.enabled);
  EXPECT_TRUE(u.calls.empty());
}

class SerialFlow : public ::testing::Test {
 protected:
  // Modem commands and time-outs the flows read; EthernetMode starts at 1 so a serial connection
  // can be seen to clear it.
  void SetUp() override {
    serial.commPortName = "COM3";
    serial.rcvTimeOutMs = 1000;
    modem.initCmd = "ATZ";
    modem.dialCmd = {"ATD", ""};
    modem.hangUpCmd = {"+++", "ATH"};
    modem.initTimeOutMs = modem.dialTimeOutMs = modem.hangUpTimeOutMs = 1000;
    // Speed choice 4, which the direct test shows opening the port at 9600 bps.
    choice.speed = 4;
    // Every write is answered by ex, which starts with the modem off.
    port.respond = [this](const std::string& w) { return ex(w); };
    EthernetMode = 1;
  }
  SerialExchange ex;
  FakeSerial port;
  FakeUi ui;
  ConnChoice choice;
  SerialSettings serial;
  ModemSettings modem;
};

TEST_F(SerialFlow, DirectCableRetriesTheWrongPassword) {
  choice.kind = CONN_DIRECT;
  // The first password is wrong: message 9201, then the same prompt 1201 again.
  ui.prompts = {{1, "0000"}, {1, "1234"}};
  ASSERT_EQ(Conn_ConnectSerial(port, ui, choice, serial, modem), CONN_FLOW_CONNECTED);
  EXPECT_EQ(EthernetMode.load(), 0);
  EXPECT_EQ(port.openedName, "COM3");
  // The port runs at 9600 bps while Connected still reports the choice 4, not the rate.
  EXPECT_EQ(port.setupBps, 9600);
  EXPECT_EQ(ui.messages, std::vector<int>{9201});
  EXPECT_EQ(ui.promptNumbers, (std::vector<int>{1201, 1201}));
  EXPECT_EQ(ui.connectedKind, CONN_DIRECT);
  EXPECT_EQ(ui.connectedSpeed, 4);
  EXPECT_TRUE(ui.closed);
  EXPECT_TRUE(port.open);
  EXPECT_EQ(port.written.find("AT"), std::string::npos);  // no modem traffic
}

TEST_F(SerialFlow, CancellingAfterADirectConnectionClosesWithoutHangUp) {
  choice.kind = CONN_DIRECT;
  // With no prompt scripted the password prompt is cancelled; the port is closed once and nothing
  // is written, as a direct cable has no hang-up.
  ASSERT_EQ(Conn_ConnectSerial(port, ui, choice, serial, modem), CONN_FLOW_STOPPED);
  EXPECT_EQ(port.closes, 1);
  EXPECT_TRUE(port.writes.empty());
  EXPECT_TRUE(ui.enabled);

  // With the port already open nothing happens.
  port.open = true;
  ui.promptNumbers.clear();
  // An already open port makes the flow return before any prompt.
  EXPECT_EQ(Conn_ConnectSerial(port, ui, choice, serial, modem), CONN_FLOW_STOPPED);
  EXPECT_TRUE(ui.promptNumbers.empty());
}

TEST_F(SerialFlow, PortFailures) {
  // A failed open shows 9081 and has nothing to close; a failed setup shows 9082 and closes the
  // opened port.
  port.openResult = 1;
  EXPECT_EQ(Conn_ConnectSerial(port, ui, choice, serial, modem), CONN_FLOW_STOPPED);
  EXPECT_EQ(ui.messages, std::vector<int>{9081});
  EXPECT_EQ(port.closes, 0);
  port.openResult = 0;
  port.setupResult = 1;
  ui.messages.clear();
  EXPECT_EQ(Conn_ConnectSerial(port, ui, choice, serial, modem), CONN_FLOW_STOPPED);
  EXPECT_EQ(ui.messages, std::vector<int>{9082});
  EXPECT_EQ(port.closes, 1);
}

TEST_F(SerialFlow, AutomaticDialThenLogIn) {
  ex.modem = true;
  choice.kind = CONN_PUBLIC;
  choice.procedure = CONN_AUTO_DIAL;
  // Prefix choice 1 puts "0," before the number in the dial command, as writes[1] shows.
  choice.prefix = 1;
  choice.number = "0312";
  ui.prompts = {{1, "1234"}};
  // While the modem answers, it must be the modem that takes the commands.
  port.respond = [this](const std::string& w) {
    if (w == "\x03") ex.modem = false;
    return ex(w);
  };
  // The flag is global, so earlier tests may have left it set.
  ModemConnected = false;
  ASSERT_EQ(Conn_ConnectSerial(port, ui, choice, serial, modem), CONN_FLOW_CONNECTED);
  EXPECT_EQ(port.writes[0].bytes, "ATZ\r");
  EXPECT_EQ(port.writes[1].bytes, "ATDT0,0312\r");
  EXPECT_EQ(port.writes[1].atMs - port.writes[0].atMs, 500);  // the wait before dialling
  // 5201 is the one message on this path; its default answer 1 lets the log-in follow.
  EXPECT_EQ(ui.messages, std::vector<int>{5201});
  EXPECT_TRUE(ModemConnected);
  EXPECT_EQ(ui.connectedKind, CONN_PUBLIC);
}

TEST_F(SerialFlow, CancellingAfterTheDialHangsUp) {
  ex.modem = true;
  choice.kind = CONN_PUBLIC;
  choice.procedure = CONN_AUTO_DIAL;
  // Answer 2 to 5201 cancels after the dial: the last write is the ATH hang-up and ModemConnected
  // stays false.
  ui.answers = {2};
  EXPECT_EQ(Conn_ConnectSerial(port, ui, choice, serial, modem), CONN_FLOW_STOPPED);
  EXPECT_EQ(port.writes.back().bytes, "ATH\r");
  EXPECT_FALSE(ModemConnected);
  EXPECT_EQ(port.closes, 1);

  // Cancelling the password prompt after the dial hangs up too.
  FakeSerial p2;
  p2.respond = [this](const std::string& w) { return ex(w); };
  FakeUi ui2;
  // ui2 has no prompts, so prompt 1201 returns 2; the flow still hangs up and frees the form.
  EXPECT_EQ(Conn_ConnectSerial(p2, ui2, choice, serial, modem), CONN_FLOW_STOPPED);
  EXPECT_EQ(ui2.promptNumbers, std::vector<int>{1201});
  EXPECT_EQ(p2.writes.back().bytes, "ATH\r");
  EXPECT_TRUE(ui2.enabled);
}

TEST_F(SerialFlow, ModemFailuresLeaveTheFormUsable) {
  choice.kind = CONN_PUBLIC;
  choice.procedure = CONN_AUTO_DIAL;
  // A silent modem: the initialisation fails.
  EXPECT_EQ(Conn_ConnectSerial(port, ui, choice, serial, modem), CONN_FLOW_STOPPED);
  // ex.modem is still false, so ATZ is only added to typed and draws no answer; the port is then
  // closed.
  EXPECT_EQ(ui.messages, std::vector<int>{9083});
  EXPECT_TRUE(ui.enabled);
  EXPECT_FALSE(ui.hourglass);
  EXPECT_FALSE(ui.mainHidden);
  EXPECT_EQ(port.closes, 1);

  ex.modem = true;
  // A BUSY answer to the dial fails it with 9084, and the form is usable again.
  ex.dialAnswer = "BUSY";
  ui.messages.clear();
  EXPECT_EQ(Conn_ConnectSerial(port, ui, choice, serial, modem), CONN_FLOW_STOPPED);
  EXPECT_EQ(ui.messages, std::vector<int>{9084});
  EXPECT_TRUE(ui.enabled);
  EXPECT_FALSE(ModemConnected);
}

TEST_F(SerialFlow, ManualDiallingAndTheTerminal) {
  ex.modem = true;
  choice.kind = CONN_PUBLIC;
  choice.procedure = CONN_MANUAL_DIAL;
  // Manual dialling shows 5202 after the ATZ initialisation; answering 2 stops before any dial
  // command.
  ui.answers = {2};
  EXPECT_EQ(Conn_ConnectSerial(port, ui, choice, serial, modem), CONN_FLOW_STOPPED);
  EXPECT_EQ(ui.messages, std::vector<int>{5202});
  EXPECT_EQ(port.writes.size(), 1u);  // only the initialisation
  EXPECT_EQ(port.closes, 1);

  // AT command mode hands the open port to the terminal with no dial and no log-in.
  choice.procedure = CONN_AT_COMMANDS;
  ui.messages.clear();
  EXPECT_EQ(Conn_ConnectSerial(port, ui, choice, serial, modem), CONN_FLOW_TERMINAL);
  EXPECT_TRUE(ui.terminal);
  EXPECT_TRUE(ui.enabled);
  EXPECT_TRUE(port.open);
  EXPECT_TRUE(ui.promptNumbers.empty());
}

// A line that also reports its pauses, which are waits as much as reads.
struct PausingSerial : FakeSerial {
  std::function<void(int)> onPause;
  // Reports the pause before the base class runs it, so the report sees the state during the wait.
  void Pause(int ms) override {
    if (onPause) onPause(ms);
    FakeSerial::Pause(ms);
  }
};

TEST_F(SerialFlow, EveryWaitOnTheModemLineRunsAwayFromTheForm) {
  // Every write and pause on the line, hang-ups included, happens inside
  // the form's Await, with the form disabled under the hourglass: a click
  // made meanwhile must not start a second call. The main window stays
  // shown through the modem's waits; only the log-in hides it.
  struct Case {
    const char* what;
    int procedure;
    std::deque<int> answers;
    std::deque<std::pair<int, std::string>> prompts;
    std::string dialAnswer;
    int end;
    std::string lastWrite;
  };
  // Each case gives a name, procedure, message answers, prompt script, dial answer, expected
  // result and the last bytes written; a refused dial ends on the dial command itself, with no
  // hang-up.
  const std::vector<Case> cases{
      {"dial, log-in", CONN_AUTO_DIAL, {1}, {{1, "1234"}}, "CONNECT 9600", CONN_FLOW_CONNECTED, "\r"},
      {"dial, 5201 cancelled", CONN_AUTO_DIAL, {2}, {}, "CONNECT 9600", CONN_FLOW_STOPPED, "ATH\r"},
      {"dial, prompt cancelled", CONN_AUTO_DIAL, {1}, {}, "CONNECT 9600", CONN_FLOW_STOPPED, "ATH\r"},
      {"dial refused", CONN_AUTO_DIAL, {}, {}, "BUSY", CONN_FLOW_STOPPED, "ATDT0312\r"},
      {"manual, log-in", CONN_MANUAL_DIAL, {1}, {{1, "1234"}}, "", CONN_FLOW_CONNECTED, "\r"},
      {"manual, 5202 cancelled", CONN_MANUAL_DIAL, {2}, {}, "", CONN_FLOW_STOPPED, "ATZ\r"},
      {"terminal", CONN_AT_COMMANDS, {}, {}, "", CONN_FLOW_TERMINAL, "ATZ\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // ModemConnected is global and is reset each round.
    ModemConnected = false;
    SerialExchange far;
    far.modem = true;
    far.dialAnswer = c.dialAnswer;
    PausingSerial p;
    FakeUi u;
    u.answers = c.answers;
    u.prompts = c.prompts;
    struct Seen {
      std::string what;
      bool awaiting, enabled, hourglass, mainHidden;
    };
    std::vector<Seen> seen;
    // Snapshots the form's state at the moment of a write or pause.
    auto see = [&](const std::string& what) {
      seen.push_back({what, u.awaiting > 0, u.enabled, u.hourglass > 0, u.mainHidden});
    };
    p.respond = [&](const std::string& w) {
      see(w);
      // 0x03 hands the line from the modem to the log-in, as in AutomaticDialThenLogIn.
      if (w == "\x03") far.modem = false;
      return far(w);
    };
    p.onPause = [&](int ms) { see("pause " + std::to_string(ms)); };
    // The fixture's choice carries no prefix, so the dial command is ATDT0312.
    ConnChoice ch = choice;
    ch.kind = CONN_PUBLIC;
    ch.procedure = c.procedure;
    ch.number = "0312";
    EXPECT_EQ(Conn_ConnectSerial(p, u, ch, serial, modem), c.end);
    ASSERT_FALSE(p.writes.empty());
    EXPECT_EQ(p.writes.back().bytes, c.lastWrite);
    // Turns true at the first 0x03; only snapshots before it must see the main window shown.
    bool loggingIn = false;
    for (const Seen& s : seen) {
      EXPECT_TRUE(s.awaiting) << s.what;
      EXPECT_FALSE(s.enabled) << s.what;
      EXPECT_TRUE(s.hourglass) << s.what;
      if (s.what == "\x03") loggingIn = true;
      if (!loggingIn) {
        EXPECT_FALSE(s.mainHidden) << s.what;
      }
    }
    // Whatever the ending, every counter and flag is back at rest.
    EXPECT_EQ(u.awaiting, 0);
    EXPECT_TRUE(u.enabled);
    EXPECT_EQ(u.hourglass, 0);
    EXPECT_FALSE(u.mainHidden);
    // Only a stopped flow closes the port; connected and terminal endings keep it open.
    EXPECT_EQ(p.open, c.end != CONN_FLOW_STOPPED);
  }
}

}  // namespace
