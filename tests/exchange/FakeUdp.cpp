#include "tests/exchange/FakeUdp.h"

#include <arpa/inet.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

// Only the log-in mask is shared with the program; the frame handling here
// is the exchange's own, so that the two sides check each other.
#include "link/UDP_Unit.h"

namespace {

// kTelStart and kSessionOpened share a value: one is a request command, the other the frame
// command of an answer that opens a session.
constexpr uint8_t kLoginRequest = 0x01, kLogin = 0x02, kSeed = 0x03, kLoggedIn = 0x04, kLogoff = 0x05,
                  kNotice = 0x0F, kOpenSave = 0x81, kOpenLoad = 0x83, kTelStart = 0x80, kSessionOpened = 0x80,
                  kEndSession = 0x8F;

// Monotonic nanoseconds; the keys of pending_ are times on this clock.
long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int BindUdp(const char* addr, uint16_t port, std::string* error) {
  // Non-blocking, so the receive loop in Run ends when the socket is drained; port 0 lets the
  // system pick one.
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    if (error) *error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, addr, &a.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (error) *error = std::string("bind ") + addr + ":" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

// Uses up one count of a fault: a count of 3 hits the next three uses and then stays off.
bool Take(int& count) {
  if (count <= 0) return false;
  --count;
  return true;
}

}  // namespace

FakeUdpExchange::FakeUdpExchange(FakeUdpConfig cfg) : cfg_(std::move(cfg)), rng_(std::random_device{}()) {
  // Default answers of one frame each; seq -1 lets Emit number them through AnswerSeq, and
  // SetReply replaces any of them.
  for (uint8_t c : {0x21, 0x22, 0x33, 0x42, 0x8F}) standing_[c] = {{-1, 0xF0, ""}};
  for (uint8_t c : {0x80, 0x81, 0x83}) standing_[c] = {{-1, 0x80, ""}};
  standing_[0x41] = {{-1, 'F', "0F"}};
}

FakeUdpExchange::~FakeUdpExchange() { Stop(); }

bool FakeUdpExchange::Start(std::string* error) {
  // A second Start while running does nothing; with cfg_.port 0 the chosen port is read back
  // through getsockname.
  if (running_) return true;
  fd_ = BindUdp("127.0.0.1", cfg_.port, error);
  if (fd_ < 0) return false;
  // The second address lets Emit's otherAddress fault send from a different source.
  fdOther_ = BindUdp("127.0.0.2", 0, error);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fdOther_ < 0 || wake_ < 0) {
    if (error && wake_ < 0) *error = "eventfd failed";
    // No thread is running yet, so Stop only closes what was opened; a bind failure has already
    // set error through BindUdp.
    Stop();
    return false;
  }
  sockaddr_in a{};
  socklen_t al = sizeof a;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &al);
  port_ = ntohs(a.sin_port);
  {
    std::lock_guard<std::mutex> g(mu_);
    // Cleared so that a Start after a Stop runs again.
    stop_ = false;
  }
  th_ = std::thread([this] { Run(); });
  running_ = true;
  return true;
}

void FakeUdpExchange::Stop() {
  // The thread is woken through the eventfd and joined before the descriptors close, so Run never
  // polls a closed descriptor; without a thread, as from the destructor or a failed Start, only
  // the descriptors are closed.
  if (th_.joinable()) {
    {
      std::lock_guard<std::mutex> g(mu_);
      stop_ = true;
    }
    Wake();
    th_.join();
  }
  running_ = false;
  for (int* fd : {&fd_, &fdOther_, &wake_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void FakeUdpExchange::Wake() {
  if (wake_ < 0) return;
  uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
}

void FakeUdpExchange::SetFaults(const FakeUdpFaults& f) {
  std::lock_guard<std::mutex> g(mu_);
  cfg_.faults = f;
}

FakeUdpFaults FakeUdpExchange::Faults() const {
  std::lock_guard<std::mutex> g(mu_);
  return cfg_.faults;
}

FakeUdpConfig FakeUdpExchange::Settings() const {
  std::lock_guard<std::mutex> g(mu_);
  return cfg_;
}

void FakeUdpExchange::Aim(const FakeUdpAimedFault& f) {
  std::lock_guard<std::mutex> g(mu_);
  aimed_.push_back(f);
}

size_t FakeUdpExchange::AimedLeft() const {
  std::lock_guard<std::mutex> g(mu_);
  return aimed_.size();
}

size_t FakeUdpExchange::PendingLeft() const {
  std::lock_guard<std::mutex> g(mu_);
  return pending_.size();
}

// Under mu_: the first lose fault for cmd is used up, and the request it matches is dropped.
bool FakeUdpExchange::LoseAimed(uint8_t cmd) {
  for (auto it = aimed_.begin(); it != aimed_.end(); ++it) {
    if (it->cmd != cmd || !it->lose) continue;
    aimed_.erase(it);
    return true;
  }
  return false;
}

// Under mu_: the first delay fault for cmd is used up. A non-negative copyAfterMs schedules a copy
// of the first datagram at lateMs + copyAfterMs, and lateMs > 0 moves the whole answer into
// pending_. With lateMs 0 and copyAfterMs 200, the answer goes at once and its first datagram
// comes again 200 ms later.
void FakeUdpExchange::DelayAimed(uint8_t cmd, std::vector<Out>& now) {
  for (auto it = aimed_.begin(); it != aimed_.end(); ++it) {
    if (it->cmd != cmd || it->lose) continue;
    const long long t = NowNs();
    if (!now.empty() && it->copyAfterMs >= 0)
      pending_.emplace(t + (static_cast<long long>(it->lateMs) + it->copyAfterMs) * 1000000, now.front());
    if (it->lateMs > 0) {
      for (Out& o : now) pending_.emplace(t + static_cast<long long>(it->lateMs) * 1000000, std::move(o));
      // Everything now waits in pending_, so nothing is sent at once.
      now.clear();
    }
    aimed_.erase(it);
    return;
  }
}

void FakeUdpExchange::SetPassword(const std::string& pw) {
  std::lock_guard<std::mutex> g(mu_);
  cfg_.password = pw;
}

void FakeUdpExchange::SetNoticeOnWrongPassword(bool on) {
  std::lock_guard<std::mutex> g(mu_);
  cfg_.noticeOnWrongPassword = on;
}

void FakeUdpExchange::SetReply(uint8_t cmd, std::vector<FakeUdpFrame> frames) {
  std::lock_guard<std::mutex> g(mu_);
  // The standing reply answers every time, but only after the notice, scripts, data line handler
  // and responder have passed.
  standing_[cmd] = std::move(frames);
}

void FakeUdpExchange::Script(uint8_t cmd, std::vector<FakeUdpFrame> frames) {
  std::lock_guard<std::mutex> g(mu_);
  // Queued answers are used one per request, oldest first.
  scripts_[cmd].push_back(std::move(frames));
}

void FakeUdpExchange::NoticeOn(uint8_t cmd) {
  std::lock_guard<std::mutex> g(mu_);
  // One use only: Reply sets noticeOn_ back to -1.
  noticeOn_ = cmd;
}

void FakeUdpExchange::SetDataLineHandler(DataLineFn fn) {
  std::lock_guard<std::mutex> g(mu_);
  dataLine_ = std::move(fn);
}

void FakeUdpExchange::SetResponder(FakeUdpResponder r) {
  std::lock_guard<std::mutex> g(mu_);
  responder_ = std::move(r);
}

void FakeUdpExchange::SetEcho(bool on) {
  std::lock_guard<std::mutex> g(mu_);
  echo_ = on;
}

void FakeUdpExchange::SetRequestHook(RequestHook hook) {
  std::lock_guard<std::mutex> g(hookMu_);
  hook_ = std::move(hook);
}

bool FakeUdpExchange::SendFrame(const FakeUdpFrame& f) {
  Out o;
  {
    std::lock_guard<std::mutex> g(mu_);
    // Until a datagram has come in there is no client to send to.
    if (!haveClient_) return false;
    if (f.cmd == kNotice) inSaveSession_ = inSession_ = false;
    // The frame is numbered 0 when seq is negative and scrambled with the current key, then sent
    // outside the lock.
    o.bytes = Build(f.seq < 0 ? 0 : f.seq, f.cmd, f.payload);
    Scramble(o.bytes, key_);
    o.to = client_;
  }
  SendNow(o);
  return true;
}

bool FakeUdpExchange::SendNotice() { return SendFrame({0, kNotice, ""}); }

std::vector<FakeUdpReceived> FakeUdpExchange::Received() const {
  std::lock_guard<std::mutex> g(mu_);
  return received_;
}

size_t FakeUdpExchange::ReceivedCount() const {
  std::lock_guard<std::mutex> g(mu_);
  // Counts invalid datagrams too, and keeps counting when record is off; lost requests are never
  // counted.
  return receivedTotal_;
}

int FakeUdpExchange::CountOf(uint8_t cmd) const {
  std::lock_guard<std::mutex> g(mu_);
  int n = 0;
  for (const auto& r : received_)
    if (r.valid && r.cmd == cmd) ++n;
  return n;
}

void FakeUdpExchange::ClearReceived() {
  std::lock_guard<std::mutex> g(mu_);
  received_.clear();
  receivedTotal_ = 0;
}

bool FakeUdpExchange::WaitReceived(size_t n, int timeoutMs) const {
  std::unique_lock<std::mutex> g(mu_);
  // Counts from the last ClearReceived; false when n is not reached within the timeout.
  return cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return receivedTotal_ >= n; });
}

bool FakeUdpExchange::LoggedIn() const {
  std::lock_guard<std::mutex> g(mu_);
  return loggedIn_;
}

uint32_t FakeUdpExchange::Key() const {
  std::lock_guard<std::mutex> g(mu_);
  return key_;
}

std::string FakeUdpExchange::Build(int seq, uint8_t cmd, const std::string& payload) const {
  // The six-byte header holds seq big-endian in bytes 0 and 1, cmd in byte 2, a zero in byte 3 and
  // the payload length big-endian in bytes 4 and 5. Seq 5, cmd 0x21 and payload "A" give 00 05 21
  // 00 00 01 41.
  std::string f(6, '\0');
  f[0] = static_cast<char>((seq >> 8) & 0xFF);
  f[1] = static_cast<char>(seq & 0xFF);
  f[2] = static_cast<char>(cmd);
  f[4] = static_cast<char>((payload.size() >> 8) & 0xFF);
  f[5] = static_cast<char>(payload.size() & 0xFF);
  return f + payload;
}

void FakeUdpExchange::Scramble(std::string& f, uint32_t key) const {
  if (key == 0) return;
  // XOR with the key's bytes, low byte first, repeating every four bytes; applying it twice
  // restores the frame. For the key 0x11223344, bytes 0 to 4 are XORed with 44, 33, 22, 11 and
  // then 44 again.
  for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<char>(f[i] ^ ((key >> (8 * (i & 3))) & 0xFF));
}

void FakeUdpExchange::SendNow(const Out& o) {
  int fd = o.other ? fdOther_ : fd_;
  (void)::sendto(fd, o.bytes.data(), o.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&o.to), sizeof o.to);
}

void FakeUdpExchange::Run() {
  std::vector<uint8_t> buf(65536);
  for (;;) {
    int waitMs = -1;
    std::vector<Out> due;
    {
      std::lock_guard<std::mutex> g(mu_);
      if (stop_) return;
      long long now = NowNs();
      // Everything due is taken out under the lock and sent after it is released.
      while (!pending_.empty() && pending_.begin()->first <= now) {
        due.push_back(std::move(pending_.begin()->second));
        pending_.erase(pending_.begin());
      }
      // One millisecond more, because integer division rounds down and poll would otherwise wake
      // before the earliest due time; -1 waits until a datagram or Wake.
      if (!pending_.empty()) waitMs = static_cast<int>((pending_.begin()->first - now) / 1000000 + 1);
    }
    for (const Out& o : due) SendNow(o);
    // After sending, the loop checks pending_ again before it polls.
    if (!due.empty()) continue;
    pollfd p[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    // A poll error other than an interrupt ends the thread.
    if (::poll(p, 2, waitMs) < 0 && errno != EINTR) return;
    if (p[1].revents & POLLIN) {
      uint64_t v;
      (void)!::read(wake_, &v, sizeof v);
    }
    if (p[0].revents & POLLIN) {
      for (;;) {
        sockaddr_in from{};
        socklen_t fl = sizeof from;
        // The loop drains every waiting datagram until recvfrom fails, for example when none is
        // left.
        ssize_t n = ::recvfrom(fd_, buf.data(), buf.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fl);
        if (n < 0) break;
        // MSG_TRUNC makes n the full datagram size, so it is clamped to what the buffer holds.
        size_t len = std::min(static_cast<size_t>(n), buf.size());
        bool echo;
        {
          std::lock_guard<std::mutex> g(mu_);
          echo = echo_;
        }
        // Echo mode sends back the raw bytes without recording or answering them.
        if (echo) {
          (void)::sendto(fd_, buf.data(), len, 0, reinterpret_cast<sockaddr*>(&from), fl);
          continue;
        }
        // Undelayed answers go out at once, as the echo does.
        FakeUdpReceived seen;
        bool retry = false;
        for (const Out& o : Handle(buf.data(), len, from, &seen, &retry)) SendNow(o);
        // The hook runs under hookMu_ alone, so it can call methods that take mu_.
        std::lock_guard<std::mutex> h(hookMu_);
        if (hook_ && seen.valid) hook_(seen, retry);
      }
    }
  }
}

std::vector<FakeUdpExchange::Out> FakeUdpExchange::Handle(const uint8_t* d, size_t n, const sockaddr_in& from,
                                                          FakeUdpReceived* seen, bool* retry) {
  std::lock_guard<std::mutex> g(mu_);
  // A lost request leaves no trace: it sets no client and is not recorded.
  if (Take(cfg_.faults.lostRequests)) return {};
  haveClient_ = true;
  // Answers go to whoever sent last.
  client_ = from;
  FakeUdpReceived r;
  r.raw.assign(reinterpret_cast<const char*>(d), n);
  // Sequence numbers stay below 0x4000, so a plain frame's first byte has its top bit clear, and
  // the XOR with the key's low byte, whose top bit Answer sets, turns it on.
  r.marked = n > 0 && (d[0] & 0x80);
  std::string plain = r.raw;
  if (r.marked) Scramble(plain, key_);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(plain.data());
  // Valid only when the header's length matches the datagram: 8 bytes with length 00 02 is valid,
  // but with 00 03 it is not.
  r.valid = n >= 6 && n == 6u + ((p[4] << 8) | p[5]);
  if (r.valid) {
    r.seq = static_cast<uint16_t>((p[0] << 8) | p[1]);
    r.cmd = p[2];
    r.payload = plain.substr(6);
  }
  // An aimed loss comes after the client is set, but the request is neither counted nor recorded.
  if (r.valid && LoseAimed(r.cmd)) return {};
  ++receivedTotal_;
  if (cfg_.record) received_.push_back(r);
  cv_.notify_all();
  *seen = r;
  if (!r.valid) return {};

  std::vector<FakeUdpFrame> frames;
  uint32_t key;
  // Matches the last valid request that reached here, whether or not it was answered; the stored
  // frames and key are reused.
  if (last_.have && last_.seq == r.seq && last_.cmd == r.cmd && last_.payload == r.payload) {
    // A retry: the same answer again, whatever happened since.
    *retry = true;
    frames = last_.frames;
    key = last_.key;
  } else {
    frames = Answer(r.seq, r.cmd, r.payload, key);
    last_ = {true, r.seq, r.cmd, r.payload, frames, key};
  }
  // Retried answers go through Emit's numbering and faults again, but aimed delays are applied
  // only to the first answer.
  std::vector<Out> out = Emit(frames, r.seq, key);
  if (!*retry) DelayAimed(r.cmd, out);
  return out;
}

// Under mu_. key: the key that the answer is scrambled with.
std::vector<FakeUdpFrame> FakeUdpExchange::Answer(uint16_t, uint8_t cmd, const std::string& payload,
                                                  uint32_t& key) {
  // Answers are scrambled with the key held before this request; Logoff clears key_ afterwards, so
  // its notice still uses the old key.
  key = key_;
  switch (cmd) {
    case kLoginRequest: {
      // No new session while a save session is open: the request gets no answer.
      if (inSaveSession_) return {};
      // A new session: the seed goes out plain, and the key it makes marks
      // every scrambled frame (its low byte has the top bit).
      loggedIn_ = false;
      // The seed goes out plain even when a key already exists.
      key = 0;
      uint32_t seed = static_cast<uint32_t>(rng_());
      uint32_t k = seed ^ UDP_LOGIN_MASK;
      // Flipping bit 7 in both the seed and the key keeps key == seed ^ UDP_LOGIN_MASK while
      // setting the top bit of the key's low byte.
      if (!(k & 0x80)) {
        seed ^= 0x80;
        k ^= 0x80;
      }
      key_ = k;
      std::string s(4, '\0');
      // The seed is sent low byte first.
      for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((seed >> (8 * i)) & 0xFF);
      return {{-1, kSeed, s}};
    }
    case kLogin: {
      // The payload is a 16-byte name padded with NULs, a big-endian 2-byte password length, then
      // the password; "pw" makes 16 + 2 + 2 = 20 bytes. It also needs a key set by an earlier
      // log-in request.
      bool ok = payload.size() >= 18;
      if (ok) {
        std::string name = payload.substr(0, 16);
        std::string want(UDP_APP_NAME);
        want.resize(16, '\0');
        size_t pl = (static_cast<uint8_t>(payload[16]) << 8) | static_cast<uint8_t>(payload[17]);
        ok = name == want && payload.size() == 18 + pl && payload.substr(18) == cfg_.password && key_ != 0;
      }
      if (ok) {
        loggedIn_ = true;
        return {{-1, kLoggedIn, ""}};
      }
      // A wrong log-in gets a notice only when so configured; otherwise there is no answer.
      if (cfg_.noticeOnWrongPassword) return {{0, kNotice, ""}};
      return {};
    }
    case kLogoff:
      loggedIn_ = false;
      inSaveSession_ = inSession_ = false;
      key_ = 0;
      return {{0, kNotice, ""}};
    default:
      break;
  }
  // Without a log-in, every other command is ignored when requireLogin is set.
  if (cfg_.requireLogin && !loggedIn_) return {};
  // An end of session outside a session is ignored, refused with "/1" or answered normally, as
  // strayEnd says.
  if (cmd == kEndSession && !inSession_ && cfg_.strayEnd != FakeUdpConfig::StrayEnd::Answer) {
    if (cfg_.strayEnd == FakeUdpConfig::StrayEnd::Ignore) return {};
    return {{-1, '/', "/1"}};
  }
  if (cmd == kEndSession) inSaveSession_ = inSession_ = false;
  std::vector<FakeUdpFrame> frames = Reply(cmd, payload);
  // A session counts as open when any frame of the answer has the opened command.
  if (cmd == kOpenSave || cmd == kOpenLoad || cmd == kTelStart)
    for (const FakeUdpFrame& f : frames)
      if (f.cmd == kSessionOpened) {
        inSession_ = true;
        if (cmd == kOpenSave) inSaveSession_ = true;
      }
  return frames;
}

// Under mu_: what the exchange answers to a request once logged in.
std::vector<FakeUdpFrame> FakeUdpExchange::Reply(uint8_t cmd, const std::string& payload) {
  // Precedence: a one-shot notice, then queued scripts, then the data line handler for 0x41, then
  // the responder, then standing replies; with none of these the answer is empty.
  if (noticeOn_ == cmd) {
    noticeOn_ = -1;
    return {{0, kNotice, ""}};
  }
  auto sc = scripts_.find(cmd);
  if (sc != scripts_.end() && !sc->second.empty()) {
    auto f = std::move(sc->second.front());
    sc->second.pop_front();
    return f;
  }
  if (cmd == 0x41 && dataLine_) return dataLine_(payload);
  std::vector<FakeUdpFrame> answered;
  if (responder_ && responder_(cmd, payload, answered)) return answered;
  auto st = standing_.find(cmd);
  return st == standing_.end() ? std::vector<FakeUdpFrame>{} : st->second;
}

// Under mu_: the number an answer to a request with reqSeq carries.
int FakeUdpExchange::AnswerSeq(uint16_t reqSeq) {
  // A request with a non-zero number gets that number back; only requests numbered 0 get the
  // configured number. Numbers stay within 14 bits: with a counter and replySeq 0 it runs 1, 2 and
  // so on up to 0x3FFF, then wraps to 1.
  if (reqSeq != 0 || cfg_.replySeq < 0 || (cfg_.replySeqAfterLogin && !loggedIn_)) return reqSeq;
  if (!cfg_.replyCounter) return cfg_.replySeq & 0x3FFF;
  if (counter_ == 0) counter_ = std::max(1, cfg_.replySeq & 0x3FFF);
  const int n = counter_;
  counter_ = counter_ >= 0x3FFF ? 1 : counter_ + 1;
  return n;
}

// Under mu_. Returns what is due now; delayed datagrams wait in pending_.
std::vector<FakeUdpExchange::Out> FakeUdpExchange::Emit(const std::vector<FakeUdpFrame>& frames, uint16_t reqSeq,
                                                        uint32_t key) {
  std::vector<Out> now;
  FakeUdpFaults& f = cfg_.faults;
  long long start = NowNs();
  // Pauses add up: each frame's gapUs adds to every later frame's due time, dropped frames
  // included, so once one frame is pending, all later ones are pending too.
  long long due = start + static_cast<long long>(f.delayMs) * 1000000;
  for (const FakeUdpFrame& fr : frames) {
    due += static_cast<long long>(fr.gapUs) * 1000;
    // A notice ends the sessions even when the drop fault swallows it.
    if (fr.cmd == kNotice) inSaveSession_ = inSession_ = false;
    // Each frame uses up at most one of drop, garbage and overlong, tried in that order; only a
    // normal frame can take wrongSeq, wrongLength and otherAddress.
    if (Take(f.drop)) continue;
    Out o;
    o.to = client_;
    int seq = fr.seq < 0 ? AnswerSeq(reqSeq) : fr.seq;
    if (Take(f.garbage)) {
      std::uniform_int_distribution<int> len(0, 64), byte(0, 255);
      o.bytes.resize(static_cast<size_t>(len(rng_)));
      for (char& c : o.bytes) c = static_cast<char>(byte(rng_));
    } else if (Take(f.overlong)) {
      // The header claims 2042 payload bytes, 2048 in all, and padding makes the datagram 3000
      // bytes, so its length field disagrees.
      o.bytes = Build(seq, fr.cmd, std::string(2042, '0'));
      o.bytes.append(3000 - o.bytes.size(), '0');
      Scramble(o.bytes, key);
    } else {
      // Kept within 14 bits: 0x3FFF becomes 0.
      if (Take(f.wrongSeq)) seq = (seq + 1) & 0x3FFF;
      o.bytes = Build(seq, fr.cmd, fr.payload);
      // A byte after the payload makes the datagram one longer than its header says.
      if (Take(f.wrongLength)) o.bytes.push_back('\0');
      Scramble(o.bytes, key);
      o.other = Take(f.otherAddress);
    }
    if (due > start) pending_.emplace(due, std::move(o));
    else now.push_back(std::move(o));
  }
  return now;
}

namespace {

// --lose-request CMD, --late-reply CMD:MS, --copy-reply CMD:MS (CMD in
// hex): false when opt is none of them; else out, or error set.
bool AimedFromArg(const std::string& opt, const char* value, FakeUdpAimedFault& out, std::string& error) {
  // The command is hex; a lose option takes only the command, while late and copy take "CMD:MS"
  // with MS in decimal from 0 to 600000, so "41:250" sets cmd 0x41 and 250 ms. A recognized option
  // returns true even on error, and the caller then consumes the value.
  const bool lose = opt == "--lose-request", late = opt == "--late-reply", copy = opt == "--copy-reply";
  if (!lose && !late && !copy) return false;
  if (!value) {
    error = opt + " needs a value";
    return true;
  }
  char* end = nullptr;
  errno = 0;
  long cmd = std::strtol(value, &end, 16);
  long ms = 0;
  bool ok = errno == 0 && end != value && cmd >= 0 && cmd <= 255;
  if (ok && lose) {
    ok = *end == '\0';
  } else if (ok) {
    const char* m = end + 1;
    // The colon is tested first, so the byte after it is read only when the colon is there.
    ok = *end == ':' && *m != '\0';
    if (ok) ms = std::strtol(m, &end, 10);
    ok = ok && errno == 0 && *end == '\0' && ms >= 0 && ms <= 600000;
  }
  if (!ok) {
    error = opt + ": bad value \"" + value + "\"";
    return true;
  }
  // Reset, so that the delay not named keeps its default.
  out = {};
  out.cmd = static_cast<uint8_t>(cmd);
  out.lose = lose;
  if (late) out.lateMs = static_cast<int>(ms);
  if (copy) out.copyAfterMs = static_cast<int>(ms);
  return true;
}

// --reply-seq N | counter[:N], --stray-end ignore|refuse: false with error
// set on a bad value.
bool PeerFromArg(const std::string& opt, const char* value, FakeUdpConfig& cfg, std::string& error) {
  // Accepts "5", "counter" (start at 1) or "counter:7"; "counter:" leaves no number and fails.
  const std::string v = value ? value : "";
  bool ok = !v.empty();
  if (ok && opt == "--stray-end") {
    ok = v == "ignore" || v == "refuse";
    cfg.strayEnd = v == "ignore" ? FakeUdpConfig::StrayEnd::Ignore : FakeUdpConfig::StrayEnd::Refuse;
  } else if (ok) {
    std::string number = v;
    cfg.replyCounter = v.rfind("counter", 0) == 0;
    if (cfg.replyCounter) number = v == "counter" ? "1" : v.size() > 8 && v[7] == ':' ? v.substr(8) : "";
    char* end = nullptr;
    errno = 0;
    // An empty number becomes -1 and fails the range check.
    long n = number.empty() ? -1 : std::strtol(number.c_str(), &end, 10);
    ok = errno == 0 && end && *end == '\0' && n >= 0 && n <= 0x3FFF;
    cfg.replySeq = static_cast<int>(n);
  }
  if (!ok) error = value ? opt + ": bad value \"" + v + "\"" : opt + " needs a value";
  return ok;
}

}  // namespace

// Returns null with error empty when --udp is absent, and null with error set on a bad value;
// unknown options are passed over.
std::unique_ptr<FakeUdpExchange> FakeUdp_StartFromArgs(int argc, char** argv, std::string& error) {
  error.clear();
  FakeUdpConfig cfg;
  bool wanted = false;
  int noticeOn = -1;
  std::vector<FakeUdpAimedFault> aimed;
  // Reads the value after argv[i] as a decimal in 0..max and moves i onto it.
  auto number = [&](int& i, long max, long& out) {
    if (i + 1 >= argc) {
      error = std::string(argv[i]) + " needs a value";
      return false;
    }
    const char* s = argv[++i];
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (errno != 0 || end == s || *end != '\0' || v < 0 || v > max) {
      error = std::string(argv[i - 1]) + ": bad value \"" + s + "\"";
      return false;
    }
    out = v;
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    long v = 0;
    FakeUdpAimedFault aim;
    // The value is looked at but only consumed by the ++i below.
    if (AimedFromArg(a, i + 1 < argc ? argv[i + 1] : nullptr, aim, error)) {
      if (!error.empty()) return nullptr;
      aimed.push_back(aim);
      ++i;
    } else if (a == "--udp") {
      if (!number(i, 65535, v)) return nullptr;
      cfg.port = static_cast<uint16_t>(v);
      wanted = true;
    } else if (a == "--password") {
      if (i + 1 >= argc) {
        error = "--password needs a value";
        return nullptr;
      }
      cfg.password = argv[++i];
    } else if (a == "--wrong-password-notice") {
      cfg.noticeOnWrongPassword = true;
    } else if (a == "--no-login") {
      cfg.requireLogin = false;
    } else if (a == "--reply-seq-after-login") {
      cfg.replySeqAfterLogin = true;
    } else if (a == "--reply-seq" || a == "--stray-end") {
      if (!PeerFromArg(a, i + 1 < argc ? argv[++i] : nullptr, cfg, error)) return nullptr;
    } else if (a == "--notice-on") {
      if (i + 1 >= argc) {
        error = "--notice-on needs a value";
        return nullptr;
      }
      char* end = nullptr;
      // The notice command is given in hex.
      long c = std::strtol(argv[++i], &end, 16);
      if (end == argv[i] || *end != '\0' || c < 0 || c > 255) {
        error = std::string("--notice-on: bad value \"") + argv[i] + "\"";
        return nullptr;
      }
      noticeOn = static_cast<int>(c);
    } else {
      static const std::pair<const char*, int FakeUdpFaults::*> counts[] = {
          {"--drop", &FakeUdpFaults::drop},           {"--garbage", &FakeUdpFaults::garbage},
          {"--overlong", &FakeUdpFaults::overlong},   {"--wrong-seq", &FakeUdpFaults::wrongSeq},
          {"--wrong-length", &FakeUdpFaults::wrongLength}, {"--other-address", &FakeUdpFaults::otherAddress},
          {"--delay", &FakeUdpFaults::delayMs},       {"--lose-requests", &FakeUdpFaults::lostRequests}};
      for (const auto& [name, field] : counts) {
        if (a == name) {
          if (!number(i, 1000000, v)) return nullptr;
          cfg.faults.*field = static_cast<int>(v);
        }
      }
    }
  }
  if (!wanted) return nullptr;
  auto fake = std::make_unique<FakeUdpExchange>(cfg);
  if (!fake->Start(&error)) return nullptr;
  // NoticeOn and Aim are applied after Start, once the exchange exists.
  if (noticeOn >= 0) fake->NoticeOn(static_cast<uint8_t>(noticeOn));
  for (const FakeUdpAimedFault& f : aimed) fake->Aim(f);
  return fake;
}

int FakeUdp_Main(int argc, char** argv) {
  // SIGUSR1 sends a disconnect notice to the last client, and SIGINT or SIGTERM stop the exchange;
  // a bad option exits with 2.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGUSR1);
  // Blocked before the thread starts, so that only sigwait sees them.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::string error;
  auto fake = FakeUdp_StartFromArgs(argc, argv, error);
  if (!fake) {
    std::fprintf(stderr, "%s\n", error.empty() ? "--udp PORT is needed" : error.c_str());
    return 2;
  }
  // The port line on stdout is flushed at once, since the process then blocks in sigwait.
  std::printf("udp: 127.0.0.1:%u\n", fake->Port());
  std::fflush(stdout);
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) break;
    if (sig == SIGUSR1) {
      fake->SendNotice();
      continue;
    }
    break;
  }
  fake->Stop();
  return 0;
}
