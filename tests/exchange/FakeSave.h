// The data kinds the fake exchange hands to a save, over both links: one
// store of lines per request code. On the serial side it is the script of
// the FakeCore ("!" + code, "30"); on the UDP side the responder of
// FakeUdpExchange (0x21, 0x34). Faults name block numbers of the UDP
// stream (1 = the first line); 0 leaves the fault off.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/exchange/FakeCore.h"
#include "tests/exchange/FakeUdp.h"

struct FakeSaveFaults {
  int drop = 0;       // left out of the stream; comes on its re-request
  int duplicate = 0;  // sent twice in a row
  int early = 0;      // sent two places early (5: 1, 2, 5, 3, 4)
  int overlong = 0;   // its payload is 303 bytes
  int lost = 0;       // never comes, not even when asked for again
  int notice = 0;     // the disconnect notice takes its place; nothing after
  bool refuse = false;  // every request is refused
  // Serial: data blocks sent after the cancel "30" before its "/0".
  int afterCancel = 0;
  // One frame of one item strays into the next item's stream, as a delayed
  // or repeated datagram does: of item strayItem (1 = the first kind this
  // store was asked for; 0: off) its block strayBlock (0: its end frame)
  // comes again after block strayAfter of the next item (0: right after
  // that item's acknowledgement). strayLate holds it back from its own
  // place, so that only its re-request brings it in time (UDP; a serial
  // line cannot ask again, so there it stays in its place as well).
  int strayItem = 0;
  int strayBlock = 0;
  int strayAfter = 0;
  bool strayLate = false;
  // The two bytes before the line text of a UDP data block and in the end
  // frame; a serial block keeps its class and takes the second of them.
  // Empty: the class and the kind, as this fake marks its frames.
  std::string lead;

  // By command-line name: "save-drop", "save-dup", "save-early",
  // "save-long", "save-lost", "save-notice", "save-refuse",
  // "save-after-cancel", "save-stray-item", "save-stray-block",
  // "save-stray-after", "save-stray-late".
  bool Set(const std::string& name, int value);
  // lead by its command-line name: "kind" (empty), "nul" ("\0\0"),
  // "blank" (two blanks), "zero" ("00").
  bool SetLead(const std::string& name);
};

class FakeSaveStore : public ExchangeScript {
 public:
  // Requests that are not a save's go to next (may be null).
  explicit FakeSaveStore(std::shared_ptr<ExchangeScript> next = nullptr);

  // The lines of a kind, each as the exchange sends it (with its own line
  // end); none: the kind is acknowledged and ended at once. A code never
  // set is refused.
  void SetLines(char code, std::vector<std::string> lines);
  void SetFaults(const FakeSaveFaults& f);
  // UDP pacing: after every burst frames, a pause of gapUs (0: no pause).
  void SetPacing(int burst, int gapUs);

  // The serial side.
  std::vector<std::string> Reply(const std::string& request) override;
  // The UDP side; install with FakeUdpExchange::SetResponder.
  bool Udp(uint8_t cmd, const std::string& payload, std::vector<FakeUdpFrame>& out);
  void AttachTo(FakeUdpExchange& udp);

  // The stream of one kind as the UDP side sends it on 0x21, faults
  // applied (for the bench, which measures the fake's own rate).
  std::vector<FakeUdpFrame> UdpStream(char code);
  // The request codes asked for, in order, over both links.
  std::vector<char> Asked() const;

 private:
  std::vector<FakeUdpFrame> StreamLocked(char code);
  // serial: the frame's payload is the text of a serial block.
  FakeUdpFrame Block(char code, int n, const std::string& text, bool overlong, bool serial = false) const;
  FakeUdpFrame End(char code, int n, bool serial = false) const;
  std::string Lead(char cls, char code, bool serial) const;
  // The stray frame of the item just asked for is taken (and, late, held
  // back from its stream), and the one kept from the item before goes in.
  void StrayUdpLocked(std::vector<FakeUdpFrame>& stream);
  void StraySerialLocked(std::vector<std::string>& blocks);

  std::shared_ptr<ExchangeScript> next_;
  mutable std::mutex mu_;
  std::map<char, std::vector<std::string>> lines_;
  FakeSaveFaults faults_;
  int burst_ = 32;
  int gapUs_ = 1000;
  char current_ = 0;  // the kind being sent
  FakeUdpFrame stray_;  // cmd 0: none kept
  std::vector<char> asked_;
};
