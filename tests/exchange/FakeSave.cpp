/*
 * Serves the lines of each request code to a save over two links: Reply answers the serial
 * requests "!" plus a code and "30", and Udp answers commands 0x21 and 0x34 once AttachTo installs
 * it as the exchange's responder. Both links build data blocks and end frames through Block, End
 * and Lead, and both apply the faults from SetFaults. StreamLocked drops, repeats, moves or cuts
 * the UDP stream, and the two Stray methods carry one frame of one item into the next item's
 * answer through stray_. Every public method takes mu_, so a test thread can feed the store while
 * the exchange thread answers; a 0x34 re-request always refers to current_, the code asked for
 * last.
 */
#include "tests/exchange/FakeSave.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// Command bytes of the UDP save request and re-request, and the frame command of the disconnect
// notice.
constexpr uint8_t kSaveRequest = 0x21, kReRequest = 0x34, kNotice = 0x0F;
// Payload length of the block marked overlong; shorter payloads are padded with blanks up to it,
// and longer ones stay as they are.
constexpr size_t kOverlongPayload = 303;

}  // namespace

// Count faults take the value as given, while the two flags treat any non-zero value as on; an
// unknown name returns false and leaves the faults as they were.
bool FakeSaveFaults::Set(const std::string& name, int value) {
  // Pointers to members let one table set any int field; each name appears once, so the first
  // match is the only one.
  static const std::pair<const char*, int FakeSaveFaults::*> counts[] = {
      {"save-drop", &FakeSaveFaults::drop},          {"save-dup", &FakeSaveFaults::duplicate},
      {"save-early", &FakeSaveFaults::early},        {"save-long", &FakeSaveFaults::overlong},
      {"save-lost", &FakeSaveFaults::lost},          {"save-notice", &FakeSaveFaults::notice},
      {"save-after-cancel", &FakeSaveFaults::afterCancel}, {"save-stray-item", &FakeSaveFaults::strayItem},
      {"save-stray-block", &FakeSaveFaults::strayBlock},   {"save-stray-after", &FakeSaveFaults::strayAfter}};
  for (const auto& [n, field] : counts) {
    if (name == n) {
      this->*field = value;
      return true;
    }
  }
  if (name == "save-refuse") {
    refuse = value != 0;
    return true;
  }
  if (name == "save-stray-late") {
    strayLate = value != 0;
    return true;
  }
  return false;
}

bool FakeSaveFaults::SetLead(const std::string& name) {
  static const std::pair<const char*, std::string_view> leads[] = {
      {"kind", {}}, {"nul", {"\0\0", 2}}, {"blank", "  "}, {"zero", "00"}};
  for (const auto& [n, bytes] : leads) {
    if (name == n) {
      lead = bytes;
      return true;
    }
  }
  return false;
}

FakeSaveStore::FakeSaveStore(std::shared_ptr<ExchangeScript> next) : next_(std::move(next)) {}

// A second call for the same code replaces its lines.
void FakeSaveStore::SetLines(char code, std::vector<std::string> lines) {
  std::lock_guard<std::mutex> g(mu_);
  lines_[code] = std::move(lines);
}

void FakeSaveStore::SetFaults(const FakeSaveFaults& f) {
  std::lock_guard<std::mutex> g(mu_);
  faults_ = f;
}

void FakeSaveStore::SetPacing(int burst, int gapUs) {
  std::lock_guard<std::mutex> g(mu_);
  // burst is kept at 1 or more so that the spacing loop in StreamLocked always advances; a
  // negative gap becomes 0, which turns pacing off.
  burst_ = std::max(1, burst);
  gapUs_ = std::max(0, gapUs);
}

std::vector<char> FakeSaveStore::Asked() const {
  std::lock_guard<std::mutex> g(mu_);
  return asked_;
}

std::vector<std::string> FakeSaveStore::Reply(const std::string& request) {
  std::unique_lock<std::mutex> g(mu_);
  // Serial save request: the code is recorded, then the answer is "/1" when refused or never set,
  // or else "/0", one block per line numbered from 1, and the end frame. With lost = 3 and five
  // lines, blocks 1 and 2 go out and the answer stops there with no end frame.
  if (request.size() == 2 && request[0] == '!') {
    char code = request[1];
    current_ = code;
    asked_.push_back(code);
    auto it = lines_.find(code);
    if (faults_.refuse || it == lines_.end()) return {"/1"};
    std::vector<std::string> out{"/0"};
    for (size_t i = 0; i < it->second.size(); ++i) {
      // Every block from lost onward, and the end frame too, is left out.
      if (faults_.lost > 0 && static_cast<int>(i) + 1 >= faults_.lost) return out;  // the line goes quiet
      out.push_back(Block(code, static_cast<int>(i) + 1, it->second[i], false, true).payload);
    }
    out.push_back(End(code, 0, true).payload);
    // Only complete answers reach the stray fault; refused and lost ones have already returned.
    StraySerialLocked(out);
    return out;
  }
  if (request == "30") {
    std::vector<std::string> out;
    // The afterCancel blocks carry number 0 and the code asked for last.
    for (int i = 0; i < faults_.afterCancel; ++i) out.push_back(Block(current_, 0, "AFTER CANCEL\r\n", false, true).payload);
    out.push_back("/0");
    return out;
  }
  // next_ is copied under the lock and called after unlocking, so the chained script runs without
  // mu_ held.
  auto next = next_;
  g.unlock();
  return next ? next->Reply(request) : std::vector<std::string>{};
}

// The two bytes before a line's text: the class and the kind, unless the
// faults say otherwise.
std::string FakeSaveStore::Lead(char cls, char code, bool serial) const {
  const std::string& lead = faults_.lead;
  // A lead shorter than two bytes, including the empty one, means the class and the code. For the
  // lead "00", a serial data block starts "10" and a UDP one starts "00".
  if (lead.size() < 2) return {cls, code};
  return serial ? std::string{cls, lead[1]} : lead.substr(0, 2);
}

FakeUdpFrame FakeSaveStore::Block(char code, int n, const std::string& text, bool overlong, bool serial) const {
  // The frame's command is the class '1' and its number is n; the payload is the lead followed by
  // the line text.
  FakeUdpFrame f{n, '1', Lead('1', code, serial) + text};
  if (overlong && f.payload.size() < kOverlongPayload) f.payload.resize(kOverlongPayload, ' ');
  return f;
}

// The end frame has class '2' and carries only the lead.
FakeUdpFrame FakeSaveStore::End(char code, int n, bool serial) const { return {n, '2', Lead('2', code, serial)}; }

void FakeSaveStore::StrayUdpLocked(std::vector<FakeUdpFrame>& stream) {
  // The frame kept from the item before is taken first and stray_ is cleared, so each kept frame
  // is inserted exactly once. For strayItem 1, strayBlock 2 and strayAfter 0, block 2 of the first
  // kind comes again right after the "/0" of the second kind's stream.
  FakeUdpFrame kept = std::exchange(stray_, FakeUdpFrame{});
  // The size of asked_ is the 1-based count of items asked for, so this matches only on the
  // strayItem-th request.
  if (faults_.strayItem > 0 && static_cast<int>(asked_.size()) == faults_.strayItem) {
    auto it = std::find_if(stream.begin(), stream.end(), [&](const FakeUdpFrame& f) {
      return faults_.strayBlock == 0 ? f.cmd == '2' : f.cmd == '1' && f.seq == faults_.strayBlock;
    });
    if (it != stream.end()) {
      stray_ = *it;
      // The copy carries no pause of its own.
      stray_.gapUs = 0;
      // Held back from its own stream, so only a 0x34 re-request of that number brings it.
      if (faults_.strayLate) stream.erase(it);
    }
  }
  if (kept.cmd == 0 || stream.empty()) return;
  // With nothing kept there is nothing to insert, and an empty stream has no acknowledgement to
  // insert after.
  auto at = stream.begin() + 1;  // after the acknowledgement
  if (faults_.strayAfter > 0) {
    at = std::find_if(stream.begin(), stream.end(),
                      [&](const FakeUdpFrame& f) { return f.cmd == '1' && f.seq == faults_.strayAfter; });
    // If block strayAfter is not in the stream (dropped, lost or past the count), find_if yields
    // end and the frame goes last.
    if (at != stream.end()) ++at;
  }
  stream.insert(at, kept);
}

void FakeSaveStore::StraySerialLocked(std::vector<std::string>& blocks) {
  FakeUdpFrame kept = std::exchange(stray_, FakeUdpFrame{});
  // blocks[0] is the "/0", so the end frame is blocks.size() - 1 and block n is blocks[n]; a
  // strayBlock past the count keeps nothing.
  if (faults_.strayItem > 0 && static_cast<int>(asked_.size()) == faults_.strayItem) {
    // Block n of the kind is blocks[n]; the end frame is the last.
    size_t n = faults_.strayBlock == 0 ? blocks.size() - 1 : static_cast<size_t>(faults_.strayBlock);
    // cmd takes the payload's first byte, the class, so that a kept serial frame never has the cmd
    // 0 that means none.
    if (n < blocks.size()) stray_ = {0, static_cast<uint8_t>(blocks[n][0]), blocks[n]};
  }
  if (kept.cmd == 0) return;
  // The kept payload goes after block strayAfter, clamped to the end; strayAfter 0 gives index 1,
  // right after the "/0".
  size_t at = std::min(blocks.size(), static_cast<size_t>(faults_.strayAfter) + 1);
  blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(at), kept.payload);
}

std::vector<FakeUdpFrame> FakeSaveStore::UdpStream(char code) {
  // Builds the same stream as a 0x21 request, but without recording the code or applying the stray
  // fault.
  std::lock_guard<std::mutex> g(mu_);
  return StreamLocked(code);
}

std::vector<FakeUdpFrame> FakeSaveStore::StreamLocked(char code) {
  auto it = lines_.find(code);
  // Skips drop and lost, pushes duplicate twice, then moves early two places ahead. With five
  // lines and early = 5, the order 1, 2, 3, 4, 5 becomes 1, 2, 5, 3, 4.
  if (faults_.refuse || it == lines_.end()) return {{-1, '/', "/1"}};
  const std::vector<std::string>& lines = it->second;
  const int count = static_cast<int>(lines.size());
  std::vector<int> order;
  for (int n = 1; n <= count; ++n) {
    if (n == faults_.drop || n == faults_.lost) continue;
    order.push_back(n);
    if (n == faults_.duplicate) order.push_back(n);
  }
  if (faults_.early > 0) {
    auto at = std::find(order.begin(), order.end(), faults_.early);
    if (at != order.end()) {
      // The step is at most the distance to the front, so early = 2 gives 2, 1, 3.
      auto to = at - std::min<std::ptrdiff_t>(2, at - order.begin());
      // This moves the element at `at` to `to` and shifts the ones between right by one.
      std::rotate(to, at, at + 1);
    }
  }
  std::vector<FakeUdpFrame> out{{-1, '/', "/0"}};
  for (int n : order) {
    // The notice takes the block's place, and the stream ends with no end frame.
    if (n == faults_.notice) {
      out.push_back({0, kNotice, ""});
      return out;
    }
    out.push_back(Block(code, n, lines[n - 1], n == faults_.overlong));
  }
  // The end frame is numbered count + 1 whatever was dropped; a 0x34 request for that number also
  // answers with the end frame.
  out.push_back(End(code, count + 1));
  // The acknowledgement is index 0, so with burst 32 frames 32, 64 and so on carry the pause,
  // which Emit adds to their send time.
  if (gapUs_ > 0)
    for (size_t i = static_cast<size_t>(burst_); i < out.size(); i += static_cast<size_t>(burst_))
      out[i].gapUs = gapUs_;
  return out;
}

bool FakeSaveStore::Udp(uint8_t cmd, const std::string& payload, std::vector<FakeUdpFrame>& out) {
  std::lock_guard<std::mutex> g(mu_);
  // Any other command or payload size returns false, and the exchange then falls back to its
  // standing replies.
  if (cmd == kSaveRequest && payload.size() == 1) {
    current_ = payload[0];
    asked_.push_back(current_);
    out = StreamLocked(current_);
    StrayUdpLocked(out);
    return true;
  }
  if (cmd == kReRequest && payload.size() == 2) {
    // The block number is big-endian: bytes 0x01 0x02 ask for 258.
    int n = (static_cast<uint8_t>(payload[0]) << 8) | static_cast<uint8_t>(payload[1]);
    auto it = lines_.find(current_);
    out.clear();
    // Neither refuse nor drop applies here, so a dropped block does come on its re-request. An
    // unknown kind, number 0, the lost block and numbers past count + 1 get nothing, but still
    // return true.
    if (it == lines_.end() || n < 1 || n == faults_.lost) return true;
    const int count = static_cast<int>(it->second.size());
    // The end frame, too, is sent again when its number is asked for.
    if (n <= count) out.push_back(Block(current_, n, it->second[n - 1], n == faults_.overlong));
    else if (n == count + 1) out.push_back(End(current_, n));
    return true;
  }
  return false;
}

void FakeSaveStore::AttachTo(FakeUdpExchange& udp) {
  // The lambda captures this, so the store must outlive the exchange's use of the responder.
  udp.SetResponder([this](uint8_t cmd, const std::string& payload, std::vector<FakeUdpFrame>& out) {
    return Udp(cmd, payload, out);
  });
}
