// The fake exchange's own promises that the link tests lean on: started
// from a command line, silent before a log-in, scrambled answers.
#include <gtest/gtest.h>

#include <vector>

#include "tests/link/UdpTestSupport.h"

namespace {

using namespace udptest;

// Calls FakeUdp_StartFromArgs the way main would, with "fake" as argv[0]; argv points into the
// by-value args, which outlive the call.
std::unique_ptr<FakeUdpExchange> FromArgs(std::vector<std::string> args, std::string& err) {
  args.insert(args.begin(), "fake");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return FakeUdp_StartFromArgs(static_cast<int>(argv.size()), argv.data(), err);
}

TEST(UdpFakeArgs, OptionsAreCheckedAndOthersLeftAlone) {
  std::string err;
  EXPECT_EQ(FromArgs({"--serial", "/dev/null", "--password", "x"}, err), nullptr);
  EXPECT_TRUE(err.empty());  // no --udp: nothing to start, no complaint
  // Each of these must fail with a reason: --udp without a port, a port beyond 65535, bad numbers,
  // a reply sequence of 16384 (one past 0x3FFF), malformed counter forms, an unknown stray-end
  // word and an option missing its value.
  for (auto bad : std::vector<std::vector<std::string>>{{"--udp"},
                                                       {"--udp", "70000"},
                                                       {"--udp", "0", "--drop", "x"},
                                                       {"--udp", "0", "--delay", "-1"},
                                                       {"--udp", "0", "--notice-on", "zz"},
                                                       {"--udp", "0", "--lose-request", "8F:1"},
                                                       {"--udp", "0", "--late-reply", "42"},
                                                       {"--udp", "0", "--copy-reply", "21:x"},
                                                       {"--udp", "0", "--late-reply", "100:5"},
                                                       {"--udp", "0", "--reply-seq", "x"},
                                                       {"--udp", "0", "--reply-seq", "16384"},
                                                       {"--udp", "0", "--reply-seq", "counter:"},
                                                       {"--udp", "0", "--reply-seq", "counter7"},
                                                       {"--udp", "0", "--stray-end", "answer"},
                                                       {"--udp", "0", "--stray-end"},
                                                       {"--udp", "0", "--password"}}) {
    EXPECT_EQ(FromArgs(bad, err), nullptr) << bad.back();
    EXPECT_FALSE(err.empty()) << bad.back();
  }
  // --serial is left for others to check; the three aimed options (--lose-request, --late-reply,
  // --copy-reply) make AimedLeft 3.
  auto f = FromArgs({"--udp", "0", "--password", "secret", "--drop", "2", "--wrong-seq", "1", "--delay", "5",
                     "--serial", "x", "--lose-request", "8F", "--late-reply", "42:4200", "--copy-reply", "21:200"},
                    err);
  ASSERT_NE(f, nullptr) << err;
  EXPECT_NE(f->Port(), 0);
  FakeUdpFaults left = f->Faults();
  EXPECT_EQ(left.drop, 2);
  EXPECT_EQ(left.wrongSeq, 1);
  EXPECT_EQ(left.delayMs, 5);
  EXPECT_EQ(f->AimedLeft(), 3u);
  // Without --reply-seq the setting is -1, and the stray-end policy defaults to Answer.
  EXPECT_EQ(f->Settings().replySeq, -1);
  EXPECT_EQ(f->Settings().strayEnd, FakeUdpConfig::StrayEnd::Answer);
  struct Peer {
    std::vector<std::string> args;
    int seq;
    bool counter, afterLogin;
    FakeUdpConfig::StrayEnd strayEnd;
  };
  // counter alone starts the counted sequence at 1 and counter:300 at 300; --reply-seq-after-login
  // only sets its own flag.
  for (const Peer& p : {Peer{{"--reply-seq", "7"}, 7, false, false, FakeUdpConfig::StrayEnd::Answer},
                        Peer{{"--reply-seq", "counter", "--reply-seq-after-login"}, 1, true, true,
                             FakeUdpConfig::StrayEnd::Answer},
                        Peer{{"--reply-seq", "counter:300", "--stray-end", "ignore"}, 300, true, false,
                             FakeUdpConfig::StrayEnd::Ignore},
                        Peer{{"--stray-end", "refuse"}, -1, false, false, FakeUdpConfig::StrayEnd::Refuse}}) {
    std::vector<std::string> args{"--udp", "0"};
    args.insert(args.end(), p.args.begin(), p.args.end());
    auto peer = FromArgs(args, err);
    ASSERT_NE(peer, nullptr) << err;
    const FakeUdpConfig c = peer->Settings();
    EXPECT_EQ(c.replySeq, p.seq) << p.args[1];
    EXPECT_EQ(c.replyCounter, p.counter) << p.args[1];
    EXPECT_EQ(c.replySeqAfterLogin, p.afterLogin) << p.args[1];
    EXPECT_EQ(c.strayEnd, p.strayEnd) << p.args[1];
  }
  // The port is taken now: a second fake on it fails with a reason.
  auto g = FromArgs({"--udp", std::to_string(f->Port())}, err);
  EXPECT_EQ(g, nullptr);
  EXPECT_NE(err.find("bind"), std::string::npos);
}

class UdpFakeRun : public LinkToFake {};

TEST_F(UdpFakeRun, SilentBeforeLogInThenAnswersScrambled) {
  Params(0, 0);
  // Before a log-in the fake counts the request but sends nothing back, so the transaction times
  // out.
  EXPECT_EQ(Transact(0x22), LINK_TIMEOUT);
  EXPECT_EQ(fake.CountOf(0x22), 1);
  ASSERT_EQ(LogIn("PW12"), LINK_OK);
  RawPeer probe;  // reads what the fake sends, by hand
  Udp_Close();
  // Same log-in state at the fake; the probe plays ORVO now.
  uint32_t key = fake.Key();
  probe.SendTo(fake.Port(), Xored(Frame(3, 0x22, ""), key));
  std::string got = probe.Receive(1000);
  // Six bytes, a header-only F0 reply, with the top bit of its first byte marking it as scrambled.
  ASSERT_EQ(got.size(), 6u);
  EXPECT_TRUE(static_cast<uint8_t>(got[0]) & 0x80);
  EXPECT_EQ(Xored(got, key), Frame(3, 0xF0, ""));
  // A repeat is a retry: the very same datagram again.
  probe.SendTo(fake.Port(), Xored(Frame(3, 0x22, ""), key));
  EXPECT_EQ(probe.Receive(1000), got);
  // Frames pushed by the exchange go to whoever spoke last.
  ASSERT_TRUE(fake.SendFrame({0x0101, 0x31, "block"}));
  EXPECT_EQ(Xored(probe.Receive(1000), key), Frame(0x0101, 0x31, "block"));
}

TEST_F(UdpFakeRun, ScriptedFramesCanBeSeveral) {
  ASSERT_EQ(LogIn("PW12"), LINK_OK);
  // Three frames answer one 0x21: the F0 that ends Transact, then 0x31 and 0x32 with sequence 1
  // and 2, each read with its own Udp_RecvReply.
  fake.Script(0x21, {{-1, 0xF0, ""}, {1, 0x31, "data1"}, {2, 0x32, ""}});
  Params(0, 0);
  ASSERT_EQ(Transact(0x21, "5"), LINK_OK);
  uint8_t buf[UDP_REPLY_BUF];
  int n;
  uint16_t seq;
  ASSERT_EQ(Udp_RecvReply(buf, &n, &seq), LINK_OK);
  EXPECT_EQ(seq, 1);
  // The buffer holds the command 0x31, which is '1', then the payload and a NUL, so it reads as
  // the C string 1data1.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), "1data1");
  ASSERT_EQ(Udp_RecvReply(buf, &n, &seq), LINK_OK);
  EXPECT_EQ(seq, 2);
  EXPECT_EQ(buf[0], 0x32);
}

}  // namespace
