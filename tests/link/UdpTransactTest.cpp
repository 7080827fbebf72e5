// Transactions against the fake exchange on loopback: log-in, retries,
// sequence numbers, faults, the disconnect notice, abort and the timer.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "link/Comm_Unit.h"
#include "link/ConnRealLinks.h"
#include "shell/Global_Unit.h"
#include "tests/link/UdpTestSupport.h"

namespace {

using namespace udptest;
using Clock = std::chrono::steady_clock;

std::vector<FakeUdpReceived> Of(const std::vector<FakeUdpReceived>& all, uint8_t cmd) {
  std::vector<FakeUdpReceived> r;
  for (const auto& x : all)
    if (x.valid && x.cmd == cmd) r.push_back(x);
  return r;
}

using UdpLogin = LinkToFake;

TEST_F(UdpLogin, LogsInAndScramblesFromThenOn) {
  ASSERT_EQ(LogIn("PW12"), LINK_OK);
  EXPECT_TRUE(fake.LoggedIn());
  EXPECT_EQ(UdpLinkState.key, fake.Key());
  EXPECT_TRUE(UdpLinkState.key & 0x80);
  auto got = fake.Received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FALSE(got[0].marked);  // the log-in request is never scrambled
  EXPECT_EQ(got[0].cmd, 0x01);
  EXPECT_TRUE(got[1].marked);
  EXPECT_EQ(got[1].cmd, 0x02);
  EXPECT_EQ(got[1].payload, std::string("ORVO_APL\0\0\0\0\0\0\0\0\0\x04PW12", 22));

  Params(0, 2);
  ASSERT_EQ(Transact(0x22), LINK_OK);
  EXPECT_EQ(reply[0], 0xF0);
  EXPECT_EQ(replyLen, 0);
  // Log-off goes out plain even with the key set.
  ASSERT_EQ(Transact(0x05, std::string("\0\0\0\x41", 4)), LINK_DISCONNECTED);
  got = fake.Received();
  EXPECT_FALSE(got.back().marked);
  EXPECT_EQ(got.back().raw, Frame(0, 0x05, std::string("\0\0\0\x41", 4)));
  EXPECT_FALSE(fake.LoggedIn());
}

TEST_F(UdpLogin, WrongPasswordIsSilentOrANotice) {
  EXPECT_EQ(LogIn("nope"), LINK_TIMEOUT);
  // The last try went unanswered: the fake may not have taken it yet.
  EXPECT_TRUE(fake.WaitReceived(1 + 3, 5000));
  EXPECT_EQ(fake.CountOf(0x02), 3);
  EXPECT_EQ(UdpLinkState.retryCount, 0);
  EXPECT_EQ(sink.count, 0);

  fake.SetNoticeOnWrongPassword(true);
  EXPECT_EQ(LogIn("nope!"), LINK_DISCONNECTED);
  EXPECT_EQ(sink.count, 1);
  EXPECT_FALSE(fake.LoggedIn());
  // The right password still gets in afterwards.
  EXPECT_EQ(LogIn("PW12"), LINK_OK);
}

// A seed that comes late, after its request was sent again, never
// disturbs the next log-in after a wrong password, whose own seed is taken
// and whose requests go out at once: the request that timed out owes
// nothing.
TEST_F(UdpLogin, ALateSeedIsNotTheNextLogInsOwn) {
  UdpRealLink udp;
  {
    Ticker tick(timer, 2);
    // Later than the whole failed log-in, whose waits take 100 ms each at
    // least.
    fake.Aim({.cmd = UDP_CMD_LOGIN_REQUEST, .lateMs = 900});
    EXPECT_EQ(Conn_UdpLogin(udp, "WRONG", 1), LINK_IO_ERROR);
    EXPECT_EQ(fake.CountOf(UDP_CMD_LOGIN_REQUEST), 2);
    EXPECT_EQ(fake.CountOf(UDP_CMD_LOGOFF), 1);
    EXPECT_EQ(Conn_UdpLogin(udp, "PW12", 40), LINK_OK);
  }
  EXPECT_TRUE(fake.LoggedIn());
  EXPECT_EQ(UdpLinkState.key, fake.Key());
  EXPECT_EQ(fake.AimedLeft(), 0u);
  EXPECT_EQ(fake.CountOf(UDP_CMD_LOGIN_REQUEST), 3);
  EXPECT_EQ(fake.CountOf(UDP_CMD_LOGIN), 4);
}

TEST_F(UdpLogin, LostSeedIsResentUnchanged) {
  fake.SetFaults({.drop = 1});
  ASSERT_EQ(LogIn("PW12"), LINK_OK);
  EXPECT_EQ(fake.CountOf(0x01), 2);
  EXPECT_EQ(fake.CountOf(0x02), 1);
  EXPECT_EQ(UdpLinkState.key, fake.Key());
}

class UdpTransact : public LinkToFake {
 protected:
  void SetUp() override {
    LinkToFake::SetUp();
    ASSERT_EQ(LogIn("PW12"), LINK_OK);
    fake.ClearReceived();
  }
};

TEST_F(UdpTransact, SilentPeerGetsThreeFramesThenTimeOut) {
  fake.SetFaults({.drop = 1000});
  Params(1, 2);
  int ticks;
  {
    Ticker tick(timer, 2);
    EXPECT_EQ(Transact(0x22), LINK_TIMEOUT);
    ticks = tick.Ticks();
  }
  auto sent = Of(fake.Received(), 0x22);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].raw, sent[2].raw);  // the same frame each time
  // Each time-out took its 10 ticks of 100 ms.
  EXPECT_GE(ticks, 30);
  EXPECT_EQ(UdpLinkState.retryCount, 0);
  // The budget is spent: the next transaction gets one try.
  fake.ClearReceived();
  Udp_SetParam(UDP_PARAM_TIMEOUT, 0);
  EXPECT_EQ(Transact(0x22), LINK_TIMEOUT);
  EXPECT_EQ(fake.CountOf(0x22), 1);
}

TEST_F(UdpTransact, RetryGetsTheReplyAndSpendsTheBudget) {
  fake.SetFaults({.drop = 1});
  Params(0, 2);
  EXPECT_EQ(Transact(0x81), LINK_OK);
  EXPECT_EQ(reply[0], 0x80);
  EXPECT_EQ(fake.CountOf(0x81), 2);
  EXPECT_EQ(UdpLinkState.retryCount, 1);
}

TEST_F(UdpTransact, FaultyRepliesAreIgnoredUntilAGoodOne) {
  struct Case {
    const char* name;
    FakeUdpFaults f;
  };
  const Case cases[] = {
      {"garbage", {.garbage = 2}},       {"overlong", {.overlong = 2}},
      {"wrong sequence", {.wrongSeq = 2}}, {"wrong length", {.wrongLength = 2}},
      {"other address", {.otherAddress = 2}},
  };
  for (const Case& c : cases) {
    fake.ClearReceived();
    fake.SetFaults(c.f);
    Udp_SetParam(UDP_PARAM_SEQUENCE, 7);
    Params(0, 2);
    EXPECT_EQ(Transact(0x22), LINK_OK) << c.name;
    EXPECT_EQ(reply[0], 0xF0) << c.name;
    // Two faulty replies were dropped, the third frame got through.
    EXPECT_EQ(fake.CountOf(0x22), 3) << c.name;
    EXPECT_EQ(UdpLinkState.sequence, 8) << c.name;
    EXPECT_EQ(sink.count, 0);
  }
  Udp_SetParam(UDP_PARAM_SEQUENCE, 0);
}

TEST_F(UdpTransact, WrongSequenceThroughoutEndsInTimeOut) {
  fake.SetFaults({.wrongSeq = 3});
  Udp_SetParam(UDP_PARAM_SEQUENCE, 100);
  Params(0, 2);
  EXPECT_EQ(Transact(0x42), LINK_TIMEOUT);
  EXPECT_EQ(UdpLinkState.sequence, 101);  // advanced after a failure too
  for (const auto& r : Of(fake.Received(), 0x42)) EXPECT_EQ(r.seq, 100);
  // Without a sequence a reply is matched by its command alone, whatever
  // number the exchange gives it.
  fake.ClearReceived();
  fake.SetFaults({.wrongSeq = 1});
  Udp_SetParam(UDP_PARAM_SEQUENCE, 0);
  Params(0, 1);
  EXPECT_EQ(Transact(0x8F), LINK_OK);
  EXPECT_EQ(fake.CountOf(0x8F), 1);
  const uint8_t ack[] = {UDP_CMD_ACK, 0};
  EXPECT_EQ(Udp_CheckReply(0x8F, ack, 0, 41), LINK_OK);
  // But one with the number of the numbered end of load, which it would
  // fit, is that request's answer: held back once, which costs a retry;
  // the same number again is taken.
  // (Another request between, or the fake takes the next for a retry.)
  for (int frames : {2, 1}) {
    ASSERT_EQ(Transact(0x22), LINK_OK);
    fake.ClearReceived();
    fake.Script(0x8F, {{100, UDP_CMD_ACK, ""}});
    Params(0, 1);
    EXPECT_EQ(Transact(0x8F), LINK_OK);
    EXPECT_EQ(fake.CountOf(0x8F), frames);
  }
  // A number that the request sent with it would not take an answer like
  // this for is no hindrance.
  Udp_SetParam(UDP_PARAM_SEQUENCE, 7);
  ASSERT_EQ(Transact(0x41, "1X"), LINK_OK);
  Udp_SetParam(UDP_PARAM_SEQUENCE, 0);
  fake.ClearReceived();
  fake.Script(0x8F, {{7, UDP_CMD_ACK, ""}});
  EXPECT_EQ(Transact(0x8F), LINK_OK);
  EXPECT_EQ(fake.CountOf(0x8F), 1);
}

TEST_F(UdpTransact, SequenceWrapsFrom16383To1) {
  Udp_SetParam(UDP_PARAM_SEQUENCE, 16383);
  Params(0, 2);
  ASSERT_EQ(Transact(0x83), LINK_OK);
  EXPECT_EQ(fake.Received().back().seq, 16383);
  EXPECT_EQ(UdpLinkState.sequence, 1);
  ASSERT_EQ(Transact(0x22), LINK_OK);
  EXPECT_EQ(fake.Received().back().seq, 1);
  EXPECT_EQ(UdpLinkState.sequence, 2);
  // Bits above the 14 of the number are not compared.
  fake.Script(0x42, {{0x4002, 0xF1, ""}});
  ASSERT_EQ(Transact(0x42), LINK_OK);
  EXPECT_EQ(reply[0], 0xF1);
  EXPECT_EQ(UdpLinkState.sequence, 3);
}

TEST_F(UdpTransact, SlashOneSatisfiesBeginLoadButNotSaveAbort) {
  fake.Script(0x22, {{-1, '/', "/1"}});
  Params(0, 2);
  ASSERT_EQ(Transact(0x22), LINK_OK);
  // The caller gets the reply unfolded.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 4), std::string("//1\0", 4));
  EXPECT_EQ(replyLen, 2);

  fake.SetReply(0x33, {{-1, '/', "/1"}});
  Params(0, 1);
  EXPECT_EQ(Transact(0x33), LINK_TIMEOUT);
  EXPECT_EQ(fake.CountOf(0x33), 2);
  fake.SetReply(0x33, {{-1, '/', "/0"}});
  Udp_SetParam(UDP_PARAM_SEQUENCE, 20);  // a new request, not a retry
  Params(0, 0);
  EXPECT_EQ(Transact(0x33), LINK_OK);
  Udp_SetParam(UDP_PARAM_SEQUENCE, 0);
}

TEST_F(UdpTransact, DataLineRepliesComeBackWithTheirPayload) {
  fake.Script(0x41, {{-1, 'C', "E12345"}});
  Params(0, 2);
  ASSERT_EQ(Transact(0x41, "1A1:B"), LINK_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply)), "CE12345");
  EXPECT_EQ(replyLen, 6);
  EXPECT_EQ(fake.Received().back().payload, "1A1:B");
  ASSERT_EQ(Transact(0x41, "1A2:B"), LINK_OK);
  EXPECT_EQ(reply[0], 'F');
}

TEST_F(UdpTransact, SlowReplyIsAwaitedWithoutTicks) {
  fake.SetFaults({.delayMs = 250});
  Params(1, 0);
  auto t0 = Clock::now();
  EXPECT_EQ(Transact(0x80), LINK_OK);
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(240));
  EXPECT_EQ(fake.CountOf(0x80), 1);
}

TEST_F(UdpTransact, DisconnectNoticeWhileWaitingGives101) {
  fake.NoticeOn(0x21);
  Params(5, 2);
  EXPECT_EQ(Transact(0x21, "1"), LINK_DISCONNECTED);
  EXPECT_EQ(sink.count, 1);
  EXPECT_EQ(sink.lastMsg, 204);
  EXPECT_EQ(fake.CountOf(0x21), 1);

  // Pushed by the exchange and found by a flush.
  ASSERT_TRUE(fake.SendNotice());  // loopback delivers before sendto returns
  EXPECT_EQ(Udp_Flush(), LINK_DISCONNECTED);
  EXPECT_EQ(sink.count, 2);
  EXPECT_EQ(Udp_Flush(), LINK_OK);
}

// Moves the link's time only once the fake has used up every aimed fault
// and sent every late answer and copy, and then only after a grace that a
// late answer on loopback never needs:
// until then no wait can run out before the answers it is to see. After
// the deadline it moves anyway, so that a fault ends in a failure, not a
// hang.
struct TickAfterFaults {
  static inline FakeUdpExchange* fake = nullptr;
  static inline UserTimer* timer = nullptr;
  static inline Clock::time_point since{};
  static inline Clock::time_point deadline{};
  static void Pump() {
    // A copy is no longer aimed once scheduled, but the wait must see it
    // come even when a loaded machine sends it late.
    if ((fake->AimedLeft() > 0 || fake->PendingLeft() > 0) && Clock::now() < deadline) {
      since = Clock::time_point{};
      return;
    }
    if (since == Clock::time_point{}) since = Clock::now();
    if (Clock::now() - since < std::chrono::milliseconds(500)) return;
    for (int i = 0; i < 10; ++i) timer->OnTick();
  }
};

// An answer that the abort flag cut short, or one to a numbered request,
// late or repeated, never ends the wait of the next request, whose first
// frame is lost here: that request goes out again and its own answer ends
// the wait. A repeated answer to an unnumbered request cannot be told from
// the next one's own: it is taken as that, as the genuine one would be.
TEST_F(UdpTransact, ALateOrRepeatedAnswerIsNeverTheNextRequests) {
  struct Case {
    const char* name;
    uint8_t first;            // its answer comes late or twice
    FakeUdpAimedFault fault;  // on the first
    bool cancel;              // the abort flag cuts the first short
    uint16_t seq;             // of the first; the next goes without one
    uint8_t next;
    bool taken;  // the repeat ends the next one's wait
  };
  const Case cases[] = {
      {"abort cut short, answered late", 0x33, {.cmd = 0x33, .lateMs = 60}, true, 0, 0x8F, false},
      {"begin load cut short, answered late", 0x22, {.cmd = 0x22, .lateMs = 60}, true, 0, 0x8F, false},
      // Later than the first wait: the retry's answer ends it.
      {"numbered end of load answered late", 0x42, {.cmd = 0x42, .lateMs = 900}, false, 41, 0x8F, false},
      {"numbered end of load answered twice", 0x42, {.cmd = 0x42, .copyAfterMs = 60}, false, 42, 0x8F, false},
      {"save request answered twice", 0x21, {.cmd = 0x21, .copyAfterMs = 60}, false, 0, 0x8F, true},
      {"load session opening answered twice", 0x83, {.cmd = 0x83, .copyAfterMs = 60}, false, 0, 0x80, true},
  };
  TickAfterFaults::fake = &fake;
  TickAfterFaults::timer = &timer;
  Udp_SetMessagePump(&TickAfterFaults::Pump);
  for (const Case& c : cases) {
    TickAfterFaults::deadline = Clock::now() + std::chrono::seconds(10);
    fake.ClearReceived();
    fake.Aim(c.fault);
    Udp_SetParam(UDP_PARAM_SEQUENCE, c.seq);
    Udp_SetParam(UDP_PARAM_ABORT, c.cancel ? 1 : 0);
    Params(1, 2);
    EXPECT_EQ(Transact(c.first), c.cancel ? LINK_EOT : LINK_OK) << c.name;
    EXPECT_EQ(UdpLinkState.abortFlag, 0) << c.name;
    Udp_SetParam(UDP_PARAM_SEQUENCE, 0);
    fake.Aim({.cmd = c.next, .lose = true});
    Params(1, 2);
    ASSERT_EQ(Transact(c.next), LINK_OK) << c.name;
    EXPECT_EQ(fake.AimedLeft(), 0u) << c.name;
    // The lost frame is not recorded: one more frame went out after it,
    // unless the repeat was taken.
    auto next = Of(fake.Received(), c.next);
    ASSERT_EQ(next.size(), c.taken ? 0u : 1u) << c.name;
    if (!c.taken) {
      EXPECT_EQ(next.back().raw, Xored(Frame(0, c.next, ""), fake.Key())) << c.name;
    }
    EXPECT_EQ(reply[0], c.next == 0x80 ? 0x80 : UDP_CMD_ACK) << c.name;
    EXPECT_EQ(UdpLinkState.retryCount, c.taken ? 2 : 1) << c.name;
  }
  Udp_SetMessagePump(nullptr);

  // Requests answered once each go out once each, like answers or not.
  fake.ClearReceived();
  Params(1, 2);
  ASSERT_EQ(Transact(0x21, "1"), LINK_OK);
  ASSERT_EQ(Transact(0x8F), LINK_OK);
  ASSERT_EQ(Transact(0x33), LINK_OK);
  ASSERT_EQ(Transact(0x8F), LINK_OK);
  ASSERT_EQ(Transact(0x8F), LINK_OK);
  EXPECT_EQ(fake.CountOf(0x21), 1);
  EXPECT_EQ(fake.CountOf(0x33), 1);
  EXPECT_EQ(fake.CountOf(0x8F), 3);
  EXPECT_EQ(UdpLinkState.retryCount, 2);
}

// An answer is owed only by a request that a Cancel cut short. It is
// awaited once, with nothing sent, and only by a request that could take it
// for its own: as long as this exchange has taken to answer, and never
// longer than what was left of that request's time-out. A request that
// timed out or was answered by the disconnect notice owes nothing: the
// next one goes out at once.
TEST_F(UdpTransact, AnOwedAnswerIsAwaitedOnceForTheRestOfItsTimeOutAtMost) {
  // An exchange that took 700 ms for an answer may take as long for the
  // owed one: the waits below are the time-out's rest, well within that.
  fake.Aim({.cmd = 0x22, .lateMs = 700});
  Params(2, 0);
  ASSERT_EQ(Transact(0x22), LINK_OK);
  fake.ClearReceived();
  // Without ticks the time-out never runs out: a request that waited for
  // it would hang.
  auto atOnce = [this](uint8_t cmd) {
    Params(1, 0);
    auto done = std::async(std::launch::async, [this, cmd] { return Transact(cmd); });
    if (done.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
      Udp_SetParam(UDP_PARAM_ABORT, 1);
      done.wait();
      return -1;
    }
    return done.get();
  };
  fake.Aim({.cmd = 0x22, .lose = true});
  Udp_SetParam(UDP_PARAM_ABORT, 1);
  Params(1, 2);
  EXPECT_EQ(Transact(0x22), LINK_EOT);
  EXPECT_EQ(atOnce(0x41), LINK_OK);  // its answer cannot be the begin-load's
  {
    Ticker tick(timer, 2);
    Params(1, 0);
    EXPECT_EQ(Transact(0x8F), LINK_OK);
    EXPECT_GE(tick.Ticks(), 10);
  }
  EXPECT_EQ(fake.CountOf(0x22), 0);
  EXPECT_EQ(fake.CountOf(0x8F), 1);
  EXPECT_EQ(timer.TimeOutRemaining(), 0);
  // Written off once waited for.
  EXPECT_EQ(atOnce(0x8F), LINK_OK);

  // Cut short after half its time-out: the rest is awaited, no more. The
  // test's own ticks move the time.
  fake.Aim({.cmd = 0x33, .lose = true});
  Params(2, 0);
  auto cut = std::async(std::launch::async, [this] { return Transact(0x33); });
  for (int i = 0; i < 300 && !(timer.TimeOutRemaining() == 2000 && fake.AimedLeft() == 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (int i = 0; i < 10; ++i) timer.OnTick();
  Udp_SetParam(UDP_PARAM_ABORT, 1);
  EXPECT_EQ(cut.get(), LINK_EOT);
  fake.ClearReceived();
  Params(2, 0);
  auto end = std::async(std::launch::async, [this] { return Transact(0x8F); });
  // The wait is armed with the second left, not the whole time-out.
  for (int i = 0; i < 300 && timer.TimeOutRemaining() != 1000; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(timer.TimeOutRemaining(), 1000);
  for (int i = 0; i < 9; ++i) timer.OnTick();
  EXPECT_FALSE(fake.WaitReceived(1, 300));  // still awaiting the abort's answer
  timer.OnTick();
  ASSERT_EQ(end.wait_for(std::chrono::seconds(3)), std::future_status::ready);
  EXPECT_EQ(end.get(), LINK_OK);
  EXPECT_EQ(fake.CountOf(0x8F), 1);

  const std::string right = Conn_UdpLoginPayload("PW12"), wrong = Conn_UdpLoginPayload("PW13");
  struct Row {
    const char* what;
    uint8_t first;
    std::string payload;
    bool notice;   // the first is answered by the disconnect notice, else by nothing
    uint8_t next;  // would take the first's answer for its own
    std::string nextPayload;
  };
  const Row rows[] = {
      {"telephone start never answered", 0x80, "", false, 0x81, ""},
      {"session end never answered", 0x8F, "", false, 0x21, "1"},
      {"wrong password, silence", 0x02, wrong, false, 0x02, right},
      {"wrong password, the notice", 0x02, wrong, true, 0x02, right},
  };
  for (const Row& r : rows) {
    fake.SetFaults({.drop = r.first == 0x02 ? 0 : 3});
    fake.SetNoticeOnWrongPassword(r.notice);
    {
      Ticker tick(timer, 2);
      Params(0, 2);
      EXPECT_EQ(Transact(r.first, r.payload), r.notice ? LINK_DISCONNECTED : LINK_TIMEOUT) << r.what;
    }
    fake.SetFaults({});
    fake.ClearReceived();
    Params(1, 0);
    auto next = std::async(std::launch::async, [this, &r] { return Transact(r.next, r.nextPayload); });
    if (next.wait_for(std::chrono::seconds(3)) != std::future_status::ready) Udp_SetParam(UDP_PARAM_ABORT, 1);
    EXPECT_EQ(next.get(), LINK_OK) << r.what;
    EXPECT_EQ(fake.CountOf(r.next), 1) << r.what;
  }
}

TEST_F(UdpTransact, TimeOutMovesOnlyWithTicksAndCancelEndsTheWait) {
  fake.SetFaults({.drop = 1000});
  Params(1, 2);
  auto done = std::async(std::launch::async, [this] { return Transact(0x22); });
  // Without ticks a one-second time-out never runs out.
  EXPECT_EQ(done.wait_for(std::chrono::milliseconds(600)), std::future_status::timeout);
  EXPECT_EQ(fake.CountOf(0x22), 1);
  Udp_SetParam(UDP_PARAM_ABORT, 1);  // the Cancel button
  ASSERT_EQ(done.wait_for(std::chrono::milliseconds(1000)), std::future_status::ready);
  EXPECT_EQ(done.get(), LINK_EOT);
  EXPECT_EQ(UdpLinkState.retryCount, 2);
}

TEST_F(UdpTransact, MessagePumpRunsOnEveryPass) {
  static std::atomic<int> passes;
  passes = 0;
  Udp_SetMessagePump([] {
    if (++passes == 3) Udp_SetParam(UDP_PARAM_ABORT, 1);
  });
  fake.SetFaults({.drop = 1000});
  Params(5, 0);
  EXPECT_EQ(Transact(0x22), LINK_EOT);
  EXPECT_EQ(passes, 3);  // the flag is seen on the pass that set it
}

TEST_F(UdpTransact, NoTimerOrAFreedTimerGives1) {
  Udp_SetTimer(nullptr);
  Params(0, 2);
  EXPECT_EQ(Transact(0x22), LINK_IO_ERROR);
  EXPECT_FALSE(fake.WaitReceived(1, 150));

  auto* t = new UserTimer;
  Udp_SetTimer(t);
  fake.SetFaults({.drop = 1000});
  Params(1, 2);
  auto done = std::async(std::launch::async, [this] { return Transact(0x22); });
  ASSERT_TRUE(fake.WaitReceived(1, 1000));
  delete t;  // the activity that owned it ended
  ASSERT_EQ(done.wait_for(std::chrono::milliseconds(1000)), std::future_status::ready);
  EXPECT_EQ(done.get(), LINK_IO_ERROR);
}

TEST_F(UdpTransact, OverLongRequestFailsAtOnce) {
  std::string big(UDP_PAYLOAD_MAX + 1, 'x');
  Udp_SetParam(UDP_PARAM_SEQUENCE, 4);
  Params(5, 2);
  auto t0 = Clock::now();
  EXPECT_EQ(Transact(0x41, big), LINK_SEND_TOO_LONG);
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(50));
  EXPECT_EQ(UdpLinkState.sequence, 5);
  EXPECT_FALSE(fake.WaitReceived(1, 100));
}

TEST_F(UdpTransact, CloseUnderARunningTransactionGives1) {
  fake.SetFaults({.drop = 1000});
  Params(1, 2);
  auto done = std::async(std::launch::async, [this] { return Transact(0x22); });
  ASSERT_TRUE(fake.WaitReceived(1, 1000));
  Udp_Close();  // the main window's reaction to a disconnect notice
  ASSERT_EQ(done.wait_for(std::chrono::milliseconds(1000)), std::future_status::ready);
  EXPECT_EQ(done.get(), LINK_IO_ERROR);
}

TEST_F(UdpTransact, ControlByteInEthernetMode) {
  LinkTimeOutSec = 0;
  LineLost = 0;
  Udp_SetParam(UDP_PARAM_RETRY, 0);
  fake.SetFaults({.drop = 2});
  EXPECT_EQ(Udp_SendControlByte(0x8F), LINK_OK);  // retries set to 2 for it
  EXPECT_EQ(fake.CountOf(0x8F), 3);
  fake.NoticeOn(0x83);
  EXPECT_EQ(Udp_SendControlByte(0x83), LINK_IO_ERROR);
  EXPECT_EQ(LineLost, 1);
  EXPECT_EQ(sink.count, 1);
  LineLost = 0;
}

TEST_F(UdpTransact, MainWindowLogOffClosesTheLink) {
  LinkTimeOutSec = 3;
  UserTimer own;
  Udp_SetParam(UDP_PARAM_ABORT, 1);  // a stale Cancel is cleared first
  auto t0 = Clock::now();
  Udp_LogOff(own);
  // The exchange's notice ends the wait; nobody is told of it.
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1000));
  EXPECT_EQ(sink.count, 0);
  EXPECT_EQ(UdpLinkState.socket, -1);
  auto off = Of(fake.Received(), 0x05);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].payload, std::string(4, '\0'));
  EXPECT_FALSE(off[0].marked);
  EXPECT_FALSE(fake.LoggedIn());
}

TEST_F(UdpTransact, FakeKeepsAnswersIdempotentAcrossRetries) {
  fake.Script(0x41, {{-1, 'C', "111111"}});
  fake.Script(0x41, {{-1, 'C', "222222"}});
  fake.SetFaults({.drop = 1});
  Params(0, 2);
  ASSERT_EQ(Transact(0x41, "1L1"), LINK_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply)), "C111111");
  ASSERT_EQ(Transact(0x41, "1L2"), LINK_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply)), "C222222");
}

}  // namespace

// A second exchange while one waits for its reply, as a button pressed
// during the wait would start it, is refused and sends nothing; the first
// one ends as if alone, and the link is free again after it.
TEST_F(UdpTransact, SecondExchangeDuringAWaitIsRefusedAndSendsNothing) {
  static std::atomic<int> nested;
  static std::atomic<int> threaded;
  nested = -1;
  threaded = -1;
  static uint8_t buf[UDP_REPLY_BUF];
  Udp_SetMessagePump([] {
    if (nested != -1) return;
    int n = 0;
    nested = Udp_Transact(0x42, nullptr, 0, buf, &n);
    std::thread([] {
      int m = 0;
      char block[kCommBufSize];
      threaded = Udp_Transact(0x22, nullptr, 0, buf, &m);
      EXPECT_EQ(Comm_WaitBlock(block, m), LINK_BUSY);  // the serial exchanges share the rule
    }).join();
  });
  fake.SetFaults({.delayMs = 150});
  Params(5, 0);
  EXPECT_EQ(Transact(0x21, "1"), LINK_OK);
  EXPECT_EQ(nested, LINK_BUSY);
  EXPECT_EQ(threaded, LINK_BUSY);
  Udp_SetMessagePump(nullptr);
  auto got = fake.Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cmd, 0x21);
  fake.SetFaults({});
  EXPECT_EQ(Transact(0x22), LINK_OK);  // free again
}
