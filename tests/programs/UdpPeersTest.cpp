// One round of everything ORVO asks over UDP, against exchanges that answer
// in the other ways the protocol allows: answers to unnumbered requests
// that carry a number of their own (fixed, or the exchange's counter,
// perhaps only once logged in), and a session end outside a session that
// is ignored or refused. Each must give the same files, with the same
// requests as the plain exchange and no wait for a time-out: the link's
// time never moves unless something waits too long, and then the round is
// marked stuck.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "link/ConnRealLinks.h"
#include "phone/Tel_Session.h"
#include "shell/Global_Unit.h"
#include "tests/exchange/FakeLoad.h"
#include "tests/exchange/FakeProgram.h"
#include "tests/exchange/FakeSave.h"
#include "tests/exchange/FakeTelephone.h"
#include "tests/link/UdpTestSupport.h"
#include "tests/support/TempDir.h"
#include "transfer/Load_Unit.h"
#include "transfer/Save_Engine.h"

namespace {

// The fake exchange's UDP side from its command line, serving the sample
// programming to saves and taking loads into it, as the run command does.
struct Exchange {
  FakeProgram program;
  std::shared_ptr<FakeSaveStore> store = std::make_shared<FakeSaveStore>();
  std::shared_ptr<FakeLoadScript> load = std::make_shared<FakeLoadScript>(store);
  std::unique_ptr<FakeUdpExchange> udp;

  bool Start(std::vector<std::string> args, std::string& err) {
    if (!program.ReadFolder(std::string(ORVO_SAMPLE_DIR) + "/", &err)) return false;
    for (char code : program.Codes()) store->SetLines(code, program.Lines(code));
    // The cancelled save is still under way when the Cancel comes.
    store->SetPacing(1, 2000);
    load->OnTaken([this](const std::string& payload) {
      for (char code : program.Take(std::string_view(payload).substr(1))) store->SetLines(code, program.Lines(code));
    });
    args.insert(args.begin(), {"fake", "--udp", "0", "--password", "PW12"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    udp = FakeUdp_StartFromArgs(static_cast<int>(argv.size()), argv.data(), err);
    if (!udp) return false;
    store->AttachTo(*udp);
    load->AttachTo(*udp);
    return true;
  }
};

class CancelView : public LoadView {
 public:
  size_t cancelAt = 0;  // the line whose sending the Cancel cuts short; 0: none
  size_t shown = 0;
  void ToggleCursor() override {}
  void ShowCounters() override {}
  void ShowErrCount() override {}
  void StartTimer() override {}
  void ShowLine(const std::string&, bool) override {
    if (++shown != cancelAt) return;
    LoadCancel = 1;  // the Cancel button, just before the line goes out
    Udp_SetParam(UDP_PARAM_ABORT, 1);
  }
  void AskFix(const std::string&, const std::string&) override { Load_FixAnswer(2, ""); }
};

// Moves the link's time only once the round has run far longer than it
// takes: then the round is stuck on a wait, and the ticks and the abort
// flag end it.
class Watchdog {
 public:
  explicit Watchdog(UserTimer& t) : timer_(t) {
    th_ = std::thread([this] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (std::chrono::steady_clock::now() < deadline) continue;
        stuck_ = true;
        timer_.OnTick();
        Udp_SetParam(UDP_PARAM_ABORT, 1);
      }
    });
  }
  ~Watchdog() {
    stop_ = true;
    th_.join();
  }
  bool Stuck() const { return stuck_; }

 private:
  UserTimer& timer_;
  std::atomic<bool> stop_{false}, stuck_{false};
  std::thread th_;
};

struct Round {
  std::vector<std::pair<int, std::string>> requests;  // command and payload, in order
  std::map<std::string, std::string> files;           // saved, by name
  std::vector<int> results;
  bool stuck = false;
  bool loggedOff = false;
};

const std::vector<SaveItem> kItems = {{"SdSystem.DAT", '1'},  {"SdExtensions.DAT", '3'}, {"PrgSetAll.DAT", '0'},
                                      {"PrgKey.DAT", 'A'},    {"PrgExt.DAT", 'D'}};

// Log-in, a save of several kinds and parts, a load, the telephone's start
// and end, a save and a load each cancelled, the log-off.
Round RunRound(const std::vector<std::string>& args) {
  Round out;
  Exchange ex;
  std::string err;
  if (!ex.Start(args, err)) {
    ADD_FAILURE() << err;
    return out;
  }
  LinkTimeOutSec = 3;
  LineLost = 0;
  LoadCancel = 0;
  EthernetMode = 1;
  ControlFileName = std::string(ORVO_SAMPLE_DIR) + "/CONTROL.DAT";
  Load_SetTiming({0, 0, 0, 0, 0, 3, 2});
  Save_SetTiming({0, 5000});
  UserTimer timer;
  timer.Start();
  TempDir dir;
  {
    Watchdog dog(timer);
    EXPECT_EQ(Udp_Init(0, udptest::kLoopback, ex.udp->Port()), LINK_OK);
    Udp_SetTimer(&timer);
    UdpRealLink link;
    out.results.push_back(Conn_UdpLogin(link, "PW12", LinkTimeOutSec));

    auto save = [&](const std::vector<SaveItem>& items, bool cancel) {
      SaveJob j;
      j.items = items;
      j.dir = dir.path();
      j.comment = "PEER";
      j.ethernet = true;
      j.timer = &timer;
      j.linkTimeOutSec = LinkTimeOutSec;
      j.linkRetryCount = 2;
      SaveEngine e(j);
      e.progress = [&e, cancel](int n) {
        if (cancel && n == 3) e.Cancel();
      };
      return e.Run();
    };
    out.results.push_back(save(kItems, false));
    for (const SaveItem& i : kItems) out.files[i.fileName] = dir.Read(i.fileName);

    auto load = [&](const std::string& text, size_t cancelAt) {
      dir.Write("Load.DAT", "!L\r\n/DIR/\r\n" + text);
      LoadParams p;
      p.systemType = 1;
      p.kind = 3;
      p.folder = dir.path();
      p.fileName = "Load.DAT";
      p.ethernet = true;
      p.linkTimeOutSec = LinkTimeOutSec;
      p.retryCount = 2;
      CancelView view;
      view.cancelAt = cancelAt;
      LoadCancel = 0;
      LoadEngine e(p, view);
      int r = e.Execute();
      LoadCancel = 0;
      return r;
    };
    out.results.push_back(load("NO=301>NAME=A>\r\nNO=302>NAME=B>\r\n", 0));

    {
      FakeTelephone tel(*ex.udp);
      TelSessionState s;
      s.ethernet = true;
      auto telTimer = std::make_unique<UserTimer>();
      Tel_StartEthernet(s, *telTimer);
      out.results.push_back(s.TelStartFailed ? 1 : 0);
      Tel_EndEthernet(s, telTimer);
      // The exchange notes a request after its answer went out.
      bool ended = false;
      for (int i = 0; i < 300 && !ended; ++i) {
        ended = tel.Starts() == 1 && !tel.InMode();
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      out.results.push_back(ended ? 1 : 0);
      Udp_SetTimer(&timer);
    }

    out.results.push_back(save({{"SdSystem.DAT", '1'}}, true));
    out.results.push_back(
        load("NO=303>NAME=C>\r\nNO=304>NAME=D>\r\nNO=305>NAME=E>\r\nNO=306>NAME=F>\r\n", 3));
    out.results.push_back(LineLost.load());

    Udp_LogOff(timer);
    out.loggedOff = !ex.udp->LoggedIn() && UdpLinkState.socket == -1;
    out.stuck = dog.Stuck();
  }
  for (const auto& r : ex.udp->Received())
    if (r.valid) out.requests.emplace_back(r.cmd, r.payload);
  ex.udp->Stop();
  Udp_SetTimer(nullptr);
  Load_SetTiming(LoadTiming{});
  Save_SetTiming(SaveTiming{});
  ControlFileName.clear();
  EthernetMode = 0;
  return out;
}

TEST(UdpPeers, EveryWayOfAnsweringGetsTheSameRoundWithNoExtraRequestOrWait) {
  const Round plain = RunRound({});
  ASSERT_FALSE(plain.stuck);
  EXPECT_TRUE(plain.loggedOff);
  // Logged in, saved, loaded, started and ended the telephone once, both
  // cancels without error, the line kept.
  EXPECT_EQ(plain.results, (std::vector<int>{0, SAVE_OK, 0, 0, 1, SAVE_OK, 0, 0}));
  for (const SaveItem& i : kItems) EXPECT_GT(plain.files.at(i.fileName).size(), 8u) << i.fileName;
  int ends = 0, aborts = 0;
  for (const auto& [cmd, payload] : plain.requests) {
    ends += cmd == UDP_CMD_END_SESSION;
    aborts += cmd == UDP_CMD_SAVE_ABORT;
  }
  // Six save sessions, the load's two and the telephone's: one end each.
  EXPECT_EQ(ends, 6 + 2 + 1);
  EXPECT_EQ(aborts, 1);

  struct Peer {
    const char* name;
    std::vector<std::string> args;
  } const peers[] = {
      {"a fixed number", {"--reply-seq", "7"}},
      {"a fixed number once logged in", {"--reply-seq", "7", "--reply-seq-after-login"}},
      // Its numbers stay clear of the load's: one that met the end of
      // load's number would cost a retry (see the link's tests).
      {"its own counter", {"--reply-seq", "counter:1000"}},
      {"a stray session end ignored", {"--stray-end", "ignore"}},
      {"a stray session end refused", {"--stray-end", "refuse"}},
  };
  for (const Peer& p : peers) {
    SCOPED_TRACE(p.name);
    const Round r = RunRound(p.args);
    EXPECT_FALSE(r.stuck) << "a wait for a time-out";
    EXPECT_TRUE(r.loggedOff);
    EXPECT_EQ(r.results, plain.results);
    EXPECT_EQ(r.files, plain.files);
    EXPECT_EQ(r.requests, plain.requests);
  }
}

}  // namespace
