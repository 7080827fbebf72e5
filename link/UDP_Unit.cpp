#include "link/UDP_Unit.h"

#include "link/LinkUse.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>

#include "link/UserTimerUnit.h"
#include "shell/Global_Unit.h"

namespace {

// The socket is shared by the UI thread and a worker: each use holds a
// reference, so a close from the other thread only wakes the user and the
// descriptor is released (and its number freed for reuse) by whoever lets
// go last.
struct UdpSocket {
  explicit UdpSocket(int f) : fd(f) {}
  ~UdpSocket() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
  std::atomic<bool> closed{false};
};

std::mutex g_sockMu;
std::shared_ptr<UdpSocket> g_sock;

std::shared_ptr<UdpSocket> AcquireSocket() {
  std::lock_guard<std::mutex> g(g_sockMu);
  return g_sock;
}

// The registered timer, dropped under the same lock when it is destroyed,
// so that a transaction on a worker never touches a freed one.
std::mutex g_timerMu;
UserTimer* g_timer = nullptr;
std::once_flag g_listenOnce;

void OnTimerDestroyed(UserTimer* t) {
  std::lock_guard<std::mutex> g(g_timerMu);
  if (g_timer == t) g_timer = nullptr;
}

template <class F>
bool WithTimer(F f) {
  std::lock_guard<std::mutex> g(g_timerMu);
  if (!g_timer) return false;
  f(*g_timer);
  return true;
}

std::mutex g_formMu;
void* g_form = nullptr;
UdpPostFn g_post = nullptr;

std::atomic<UdpPumpFn> g_pump{nullptr};

void PostDisconnect() {
  void* form;
  UdpPostFn post;
  {
    std::lock_guard<std::mutex> g(g_formMu);
    form = g_form;
    post = g_post;
  }
  if (form && post) post(form, UDP_DISCONNECT_USER_MSG);
}

void ClearMainForm() {
  std::lock_guard<std::mutex> g(g_formMu);
  g_form = nullptr;
  g_post = nullptr;
}

void Xor(uint8_t* f, int len, uint32_t key) {
  for (int i = 0; i < len; ++i) f[i] ^= static_cast<uint8_t>(key >> (8 * (i % 4)));
}

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

int PollMs() {
  int64_t ms = int64_t{UdpLinkState.pollSec} * 1000 + UdpLinkState.pollUsec / 1000;
  if (ms < 0) ms = 0;
  if (ms > INT_MAX) ms = INT_MAX;
  return static_cast<int>(ms);
}

// Only a marked datagram (top bit of byte 0) is scrambled: the sequence's
// high byte never has that bit, the key's low byte always has.
void UnscrambleIfMarked(uint8_t* d, int len) {
  if (len > 0 && (d[0] & 0x80)) Xor(d, len, UdpLinkState.key);
}

struct AcceptEntry {
  uint8_t cmd;
  uint8_t replies[2];
  int count;
};
constexpr AcceptEntry kAccept[] = {
    {UDP_CMD_LOGIN_REQUEST, {UDP_CMD_LOGIN_SEED, 0}, 1},
    {UDP_CMD_LOGIN, {UDP_CMD_LOGGED_IN, 0}, 1},
    {UDP_CMD_LOGOFF, {0, 0}, 0},
    {UDP_CMD_SAVE_REQUEST, {UDP_CMD_ACK, UDP_CMD_REFUSED}, 2},
    {UDP_CMD_BEGIN_LOAD, {UDP_CMD_ACK, UDP_CMD_REFUSED}, 2},
    {UDP_CMD_SAVE_ABORT, {UDP_CMD_ACK, 0}, 1},
    {UDP_CMD_DATA_LINE, {UDP_CMD_LINE_OK, UDP_CMD_LINE_CODE}, 2},
    {UDP_CMD_END_LOAD, {UDP_CMD_ACK, UDP_CMD_REFUSED}, 2},
    {UDP_CMD_TEL_START, {UDP_CMD_TEL_START, UDP_CMD_REFUSED}, 2},
    {UDP_CMD_SAVE_SESSION, {UDP_CMD_TEL_START, UDP_CMD_REFUSED}, 2},
    {UDP_CMD_LOAD_SESSION, {UDP_CMD_TEL_START, UDP_CMD_REFUSED}, 2},
    {UDP_CMD_END_SESSION, {UDP_CMD_ACK, 0}, 1},
};

const AcceptEntry* AcceptOf(uint8_t cmd) {
  for (const AcceptEntry& e : kAccept)
    if (e.cmd == cmd) return &e;
  return nullptr;
}

// A "/0" or "/1" reply counts as the acknowledgement or the refusal.
uint8_t Folded(const uint8_t* reply, int payloadLen) {
  if (reply[0] == UDP_CMD_FOLDED && payloadLen >= 2) {
    if (reply[2] == '0') return UDP_CMD_ACK;
    if (reply[2] == '1') return UDP_CMD_REFUSED;
  }
  return reply[0];
}

// Whether the reply (as Udp_RecvReply leaves it) has a command that the
// request cmd accepts; its number is not looked at.
bool Accepts(uint8_t cmd, const uint8_t* reply, int payloadLen) {
  const uint8_t c = Folded(reply, payloadLen);
  const AcceptEntry* e = AcceptOf(cmd);
  for (int i = 0; e && i < e->count; ++i)
    if (e->replies[i] == c) return true;
  return false;
}

// True when one reply command could answer both requests.
bool AnswersOverlap(uint8_t a, uint8_t b) {
  const AcceptEntry* ea = AcceptOf(a);
  const AcceptEntry* eb = AcceptOf(b);
  if (!ea || !eb) return false;
  for (int i = 0; i < ea->count; ++i)
    for (int j = 0; j < eb->count; ++j)
      if (ea->replies[i] == eb->replies[j]) return true;
  return false;
}

// Answers that may still come for requests already done with, so that none
// is taken for the next request's.
//
// A numbered request (the load's) is answered with its number: the command
// of the last request sent with each number is kept, and a reply that
// carries such a number and fits that request is never an unnumbered
// request's answer, owed or a late copy alike. An exchange may number its
// answers to unnumbered requests as it likes and now and then hit such a
// number: the entry is used up by the first reply it holds back, so that
// this costs that request one retry at most, never the transaction.
//
// An unnumbered request is answered by command alone, so its late answer
// cannot be told from the next one's. Only a request that a Cancel cut short
// (the abort flag) leaves an answer owed: the next unnumbered request that
// would accept it awaits it once, before it goes out, until it is due (see
// DueAfter), and never longer than what was left of the cut request's
// time-out. A request that timed out, or was answered otherwise (the
// disconnect notice), owes nothing: most often its frame or answer was
// lost, and a debt that never comes would hold up every request after it.
using Clock = std::chrono::steady_clock;
struct Owed {
  uint8_t cmd;
  int32_t leftMs;        // of its time-out when the Cancel came
  Clock::time_point at;  // its last sending
};
constexpr int kOwedMax = 8;
std::mutex g_strayMu;
Owed g_owed[kOwedMax];
int g_owedCount = 0;
uint8_t g_numbered[UDP_SEQ_LAST + 1] = {};

// How fast this exchange answers: the longest time, in milliseconds, from
// a request's last sending to the reply it took, over the link's life. The
// link serves one user at a time, but that may be a worker thread.
std::atomic<int64_t> g_slowestMs{0};

void NotePace(Clock::time_point sentAt) {
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sentAt).count();
  int64_t seen = g_slowestMs;
  while (ms > seen && !g_slowestMs.compare_exchange_weak(seen, ms)) {
  }
}

// An owed answer that has not come within a few times the slowest answer
// this exchange gave, and at least a few receive steps, is taken as lost:
// the link's time-out is set for the worst line and the slowest exchange,
// and awaiting all of it would hold up every Cancel whose frame was lost.
constexpr int kDuePaceTimes = 3;
constexpr int kDueFloorSteps = 3;

Clock::duration DueAfter() {
  return std::chrono::milliseconds(std::max<int64_t>(int64_t{kDueFloorSteps} * PollMs(), kDuePaceTimes * g_slowestMs));
}

void ForgetStrays() {
  std::lock_guard<std::mutex> g(g_strayMu);
  g_owedCount = 0;
  std::memset(g_numbered, 0, sizeof g_numbered);
  g_slowestMs = 0;
}

void NoteNumbered(uint8_t cmd, uint16_t seq) {
  if ((seq & UDP_SEQ_MASK) == 0) return;
  std::lock_guard<std::mutex> g(g_strayMu);
  g_numbered[seq & UDP_SEQ_MASK] = cmd;
}

void NoteCutShort(uint8_t cmd, int32_t leftMs, Clock::time_point sentAt) {
  const AcceptEntry* e = AcceptOf(cmd);
  if (!e || e->count == 0) return;  // nothing would be taken for its answer
  std::lock_guard<std::mutex> g(g_strayMu);
  if (g_owedCount == kOwedMax) {
    // The oldest has had the longest to come.
    for (int i = 1; i < kOwedMax; ++i) g_owed[i - 1] = g_owed[i];
    --g_owedCount;
  }
  g_owed[g_owedCount++] = {cmd, leftMs, sentAt};
}

// Among the debts that a request cmd could take for its own answer: the
// longest time-out left (-1: none) and the latest sending.
struct OwedWait {
  int32_t leftMs = -1;
  Clock::time_point sentAt;
};

// The debts that a request cmd could take for its own answer; with drop,
// they are written off.
OwedWait OwedFor(uint8_t cmd, bool drop) {
  std::lock_guard<std::mutex> g(g_strayMu);
  OwedWait w;
  int kept = 0;
  for (int i = 0; i < g_owedCount; ++i) {
    bool same = AnswersOverlap(g_owed[i].cmd, cmd);
    if (same) {
      w.sentAt = w.leftMs < 0 ? g_owed[i].at : std::max(w.sentAt, g_owed[i].at);
      w.leftMs = std::max(w.leftMs, g_owed[i].leftMs);
    }
    if (!(drop && same)) g_owed[kept++] = g_owed[i];
  }
  g_owedCount = kept;
  return w;
}

void ForgetOwed() {
  std::lock_guard<std::mutex> g(g_strayMu);
  g_owedCount = 0;
}

enum class Stray { None, Numbered, Owed };

// Whose a received reply (as Udp_RecvReply leaves it) is, when it is none
// of an unnumbered request's: an answer to a numbered request (with
// useNumber, that entry is used up) or an owed one (settled).
Stray TakeStray(const uint8_t* reply, int payloadLen, uint16_t seq, bool useNumber) {
  std::lock_guard<std::mutex> g(g_strayMu);
  uint8_t& numbered = g_numbered[seq & UDP_SEQ_MASK];
  if ((seq & UDP_SEQ_MASK) != 0 && numbered != 0 && Accepts(numbered, reply, payloadLen)) {
    if (useNumber) numbered = 0;
    return Stray::Numbered;
  }
  for (int i = 0; i < g_owedCount; ++i) {
    if (!Accepts(g_owed[i].cmd, reply, payloadLen)) continue;
    for (int j = i + 1; j < g_owedCount; ++j) g_owed[j - 1] = g_owed[j];
    --g_owedCount;
    return Stray::Owed;
  }
  return Stray::None;
}

}  // namespace

int Udp_Init(uint16_t ownPort, uint32_t peerAddrHostOrder, uint16_t peerPort) {
  if (UdpLinkState.socket != -1) return LINK_ALREADY_OPEN;
  Sock_Table_Reset();
  ClearMainForm();
  ForgetStrays();
  UdpLinkState.pollSec = 0;
  UdpLinkState.pollUsec = 100000;
  UdpLinkState.peerFamily = AF_INET;
  UdpLinkState.peerPort = htons(peerPort);
  UdpLinkState.peerAddr = htonl(peerAddrHostOrder);
  // BSD sockets need no start-up; the version word marks the link started.
  UdpLinkState.startupVersion = 0x0002;
  return Udp_Open(ownPort);
}

int Udp_Open(uint16_t ownPort) {
  // A socket left open would leak; the new one replaces it.
  Udp_CloseSocket();
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    Udp_Close();
    return LINK_IO_ERROR;
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(ownPort);
  int tos = 0;
  int fl = ::fcntl(fd, F_GETFL);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || fl < 0 ||
      ::fcntl(fd, F_SETFL, fl | O_NONBLOCK) != 0 ||
      ::setsockopt(fd, IPPROTO_IP, IP_TOS, &tos, sizeof tos) != 0) {
    ::close(fd);
    Udp_Close();
    return LINK_IO_ERROR;
  }
  {
    std::lock_guard<std::mutex> g(g_sockMu);
    g_sock = std::make_shared<UdpSocket>(fd);
    UdpLinkState.socket = fd;
  }
  return LINK_OK;
}

int Udp_CloseSocket() {
  std::shared_ptr<UdpSocket> s;
  {
    std::lock_guard<std::mutex> g(g_sockMu);
    s = std::move(g_sock);
    g_sock.reset();
    UdpLinkState.socket = -1;
  }
  if (!s) return LINK_OK;
  s->closed = true;
  if (s.use_count() == 1) {
    int fd = s->fd;
    s->fd = -1;
    return ::close(fd) == 0 ? LINK_OK : LINK_IO_ERROR;
  }
  // Wakes a thread waiting on it; that thread sees the close and the
  // descriptor goes with the last reference.
  ::shutdown(s->fd, SHUT_RDWR);
  return LINK_OK;
}

int Udp_Close() {
  int r = Udp_CloseSocket();
  Sock_Table_Reset();
  ClearMainForm();
  ForgetStrays();
  return r;
}

void Udp_SetParam(int flags, int64_t value) {
  if (flags & UDP_PARAM_TIMEOUT) UdpLinkState.timeOutSec = static_cast<int32_t>(value);
  if (flags & UDP_PARAM_RETRY) UdpLinkState.retryCount = static_cast<int32_t>(value);
  if (flags & UDP_PARAM_ABORT) UdpLinkState.abortFlag = static_cast<int32_t>(value);
  if (flags & UDP_PARAM_SEQUENCE) UdpLinkState.sequence = static_cast<uint16_t>(value);
  if (flags & UDP_PARAM_KEY) UdpLinkState.key = static_cast<uint32_t>(value);
}

void Udp_SetTimer(UserTimer* timer) {
  std::call_once(g_listenOnce, [] { UserTimer::AddDestroyListener(&OnTimerDestroyed); });
  std::lock_guard<std::mutex> g(g_timerMu);
  g_timer = timer;
}

void Udp_SetMainForm(void* form, UdpPostFn post) {
  std::lock_guard<std::mutex> g(g_formMu);
  g_form = form;
  g_post = post;
}

void Udp_SetMessagePump(UdpPumpFn pump) { g_pump = pump; }

int Udp_BuildFrame(uint8_t* out, uint16_t seq, uint8_t cmd, const void* payload, int len) {
  if (len < 0 || len > UDP_PAYLOAD_MAX) return -1;
  out[0] = static_cast<uint8_t>(seq >> 8);
  out[1] = static_cast<uint8_t>(seq);
  out[2] = cmd;
  out[3] = 0;
  out[4] = static_cast<uint8_t>(len >> 8);
  out[5] = static_cast<uint8_t>(len);
  if (len > 0) std::memcpy(out + UDP_HEADER_LEN, payload, static_cast<size_t>(len));
  return UDP_HEADER_LEN + len;
}

void Udp_Scramble(uint8_t* frame, int len) { Xor(frame, len, UdpLinkState.key); }
void Udp_Unscramble(uint8_t* frame, int len) { Xor(frame, len, UdpLinkState.key); }

int Udp_Send(uint8_t cmd, const void* payload, int len, uint16_t seq) {
  if (len < 0 || (len > 0 && !payload)) return LINK_IO_ERROR;
  if (len > UDP_PAYLOAD_MAX) return LINK_SEND_TOO_LONG;
  uint8_t frame[UDP_FRAME_MAX + 1];
  int n = Udp_BuildFrame(frame, seq, cmd, payload, len);
  if (cmd != UDP_CMD_LOGIN_REQUEST && cmd != UDP_CMD_LOGOFF) Udp_Scramble(frame, n);
  auto s = AcquireSocket();
  if (!s) return LINK_IO_ERROR;
  sockaddr_in to{};
  to.sin_family = UdpLinkState.peerFamily;
  to.sin_port = UdpLinkState.peerPort;
  to.sin_addr.s_addr = UdpLinkState.peerAddr;
  // The send's own result is not examined: a frame that did not go out is
  // one whose reply never comes, and the transaction's retry sends it again.
  (void)::sendto(s->fd, frame, static_cast<size_t>(n), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to),
                 sizeof to);
  return LINK_OK;
}

int Udp_CheckSource(const sockaddr_in& from, const uint8_t* dgram, int len) {
  if (from.sin_family != AF_INET || from.sin_addr.s_addr != UdpLinkState.peerAddr) return LINK_UNEXPECTED;
  if (len < UDP_HEADER_LEN) return LINK_UNEXPECTED;
  if (len != UDP_HEADER_LEN + Be16(dgram + 4)) return LINK_UNEXPECTED;
  return LINK_OK;
}

namespace {

// Udp_Recv with a wait of its own: up to ms.
int RecvWithin(uint8_t* buf, int* len, int ms) {
  *len = 0;
  auto s = AcquireSocket();
  if (!s) return LINK_IO_ERROR;
  pollfd p{s->fd, POLLIN, 0};
  int r = ::poll(&p, 1, ms);
  if (s->closed) return LINK_IO_ERROR;
  if (r == 0) return LINK_TIMEOUT;
  // A signal cut the wait short: as if nothing had come.
  if (r < 0) return errno == EINTR ? LINK_TIMEOUT : LINK_IO_ERROR;
  sockaddr_in from{};
  socklen_t fl = sizeof from;
  ssize_t n = ::recvfrom(s->fd, buf, UDP_FRAME_MAX, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fl);
  if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? LINK_TIMEOUT : LINK_IO_ERROR;
  // MSG_TRUNC reports the datagram's real length: a longer one is cut.
  if (n > UDP_FRAME_MAX) return LINK_UNEXPECTED;
  int l = static_cast<int>(n);
  UnscrambleIfMarked(buf, l);
  *len = l;
  return Udp_CheckSource(from, buf, l);
}

}  // namespace

int Udp_Recv(uint8_t* buf, int* len) { return RecvWithin(buf, len, PollMs()); }

namespace {

// A datagram that passed Udp_CheckSource, rewritten as Udp_RecvReply
// leaves it: 0, or 101 for the disconnect notice (posted).
int Reshape(uint8_t* buf, int* payloadLen, uint16_t* seq) {
  uint8_t cmd = buf[2];
  int n = Be16(buf + 4);
  *seq = Be16(buf);
  if (cmd == UDP_CMD_DISCONNECT) {
    PostDisconnect();
    return LINK_DISCONNECTED;
  }
  std::memmove(buf + 1, buf + UDP_HEADER_LEN, static_cast<size_t>(n));
  buf[0] = cmd;
  buf[n + 1] = 0;
  *payloadLen = n;
  return LINK_OK;
}

// Udp_Recv (with a wait of up to ms), then Reshape.
int RecvReshaped(uint8_t* buf, int* payloadLen, uint16_t* seq, int ms = PollMs()) {
  *payloadLen = 0;
  int len = 0;
  int r = RecvWithin(buf, &len, ms);
  if (r != LINK_OK) return r;
  int n = 0;
  r = Reshape(buf, &n, seq);
  if (r == LINK_OK) *payloadLen = n;
  return r;
}

}  // namespace

int Udp_RecvReply(uint8_t* buf, int* payloadLen, uint16_t* seq) {
  int r = RecvReshaped(buf, payloadLen, seq);
  if (r != LINK_OK) return r;
  // An owed answer that comes here has come all the same.
  return TakeStray(buf, *payloadLen, *seq, false) == Stray::Owed ? LINK_UNEXPECTED : LINK_OK;
}

int Udp_CheckReply(uint8_t sentCmd, const uint8_t* reply, int payloadLen, uint16_t replySeq) {
  if (!Accepts(sentCmd, reply, payloadLen)) return LINK_UNEXPECTED;
  const uint16_t cur = UdpLinkState.sequence & UDP_SEQ_MASK;
  if (cur != 0 && (replySeq & UDP_SEQ_MASK) != cur) return LINK_UNEXPECTED;
  return LINK_OK;
}

int Udp_Flush() {
  auto s = AcquireSocket();
  if (!s) return LINK_IO_ERROR;
  uint8_t buf[UDP_FRAME_MAX];
  for (;;) {
    if (s->closed) return LINK_IO_ERROR;
    sockaddr_in from{};
    socklen_t fl = sizeof from;
    ssize_t n = ::recvfrom(s->fd, buf, sizeof buf, MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fl);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return LINK_IO_ERROR;
      // A flush starts an activity of its own: an answer owed from the one
      // before that has not come by now is taken as lost.
      ForgetOwed();
      return LINK_OK;
    }
    if (n > UDP_FRAME_MAX) continue;
    int l = static_cast<int>(n);
    UnscrambleIfMarked(buf, l);
    if (Udp_CheckSource(from, buf, l) != LINK_OK) continue;
    int payloadLen = 0;
    uint16_t seq = 0;
    if (Reshape(buf, &payloadLen, &seq) == LINK_DISCONNECTED) return LINK_DISCONNECTED;
  }
}

namespace {

// Asked when the link time-out ran out: true when the request is to go
// out again.
using ExpiryFn = bool (*)();

// Whether a received reply is the answer to the request cmd sent with seq.
// A numbered request takes only a reply with its number; an unnumbered one
// any reply whose command it accepts, unless the reply is a numbered
// request's or an owed one.
bool IsAnswer(uint8_t cmd, uint16_t seq, const uint8_t* reply, int n, uint16_t rseq) {
  if ((seq & UDP_SEQ_MASK) != 0) {
    if (Accepts(cmd, reply, n) && (rseq & UDP_SEQ_MASK) == (seq & UDP_SEQ_MASK)) return true;
    TakeStray(reply, n, rseq, false);
    return false;
  }
  return TakeStray(reply, n, rseq, true) == Stray::None && Accepts(cmd, reply, n);
}

// The wait of one attempt, with the link time-out armed: the reply to cmd
// sent with seq, else the abort flag, an error, the disconnect notice or the
// time-out. A result, or -1 when the request is to go out again. leftMs:
// what was left of the time-out when the abort flag ended the wait.
int AwaitAttempt(uint8_t cmd, uint16_t seq, int sent, uint8_t* reply, int* replyLen, ExpiryFn onExpiry,
                 int32_t* leftMs) {
  for (;;) {
    if (UdpPumpFn pump = g_pump) pump();
    if (UdpLinkState.abortFlag == 1) {
      UdpLinkState.abortFlag = 0;
      WithTimer([leftMs](UserTimer& t) { *leftMs = std::max<int32_t>(0, t.TimeOutRemaining()); });
      return LINK_EOT;
    }
    int n = 0;
    uint16_t rseq = 0;
    int r = RecvReshaped(reply, &n, &rseq);
    if (r == LINK_IO_ERROR || r == LINK_DISCONNECTED) return r;
    if (r == LINK_OK && IsAnswer(cmd, seq, reply, n, rseq)) {
      *replyLen = n;
      return sent;
    }
    bool expired = false;
    if (!WithTimer([&expired](UserTimer& t) { expired = t.IsTimeOut(); })) return LINK_IO_ERROR;
    if (expired) return onExpiry() ? -1 : LINK_TIMEOUT;
  }
}

bool ArmTimeOut(int64_t ms) {
  if (ms > INT32_MAX) ms = INT32_MAX;
  if (ms < 0) ms = 0;
  return WithTimer([ms](UserTimer& t) { t.SetTimeOut(static_cast<int32_t>(ms)); });
}

bool ArmTimeOut() { return ArmTimeOut(int64_t{UdpLinkState.timeOutSec} * 1000); }

// Before an unnumbered request goes out: an answer owed to a request that a
// Cancel cut short, and that this one would accept, is awaited first, once,
// sending nothing, until it is due or what was left of that request's
// time-out has passed, whichever comes first. What is already waiting is
// looked at even when it is overdue. -1 to go on; 1 or 101 to end the
// transaction. The abort flag ends the wait and is left for the
// transaction.
int AwaitOwed(uint8_t cmd, uint16_t seq) {
  if ((seq & UDP_SEQ_MASK) != 0) return -1;  // its answer carries its number
  const OwedWait owed = OwedFor(cmd, false);
  if (owed.leftMs < 0) return -1;
  if (!ArmTimeOut(owed.leftMs)) return LINK_IO_ERROR;
  const Clock::time_point due = owed.sentAt + DueAfter();
  uint8_t buf[UDP_REPLY_BUF];
  for (;;) {
    if (UdpPumpFn pump = g_pump) pump();
    if (UdpLinkState.abortFlag == 1) return -1;
    const auto untilDue = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    int n = 0;
    uint16_t rseq = 0;
    int r = RecvReshaped(buf, &n, &rseq, static_cast<int>(std::clamp<int64_t>(untilDue, 0, PollMs())));
    if (r == LINK_IO_ERROR || r == LINK_DISCONNECTED) return r;
    // Nothing has gone out yet: what is not owed is no answer of ours.
    if (r == LINK_OK) TakeStray(buf, n, rseq, true);
    if (OwedFor(cmd, false).leftMs < 0) return -1;
    if (r != LINK_TIMEOUT) continue;  // more may be waiting
    bool expired = false;
    if (!WithTimer([&expired](UserTimer& t) { expired = t.IsTimeOut(); })) return LINK_IO_ERROR;
    if (expired || Clock::now() >= due) {
      OwedFor(cmd, true);  // lost, or too late to matter
      return -1;
    }
  }
}

}  // namespace

int Udp_Transact(uint8_t cmd, const void* payload, int len, uint8_t* reply, int* replyLen) {
  *replyLen = 0;
  LinkExchange exchange;
  if (!exchange) return LINK_BUSY;
  if (!WithTimer([](UserTimer&) {})) return LINK_IO_ERROR;
  const uint16_t seq = UdpLinkState.sequence;
  int result = AwaitOwed(cmd, seq);
  bool out = false;
  int32_t leftMs = -1;
  Clock::time_point sentAt;
  while (result < 0) {
    sentAt = Clock::now();
    int sent = Udp_Send(cmd, payload, len, seq);
    if (sent == LINK_SEND_TOO_LONG) {
      result = sent;
      break;
    }
    if (sent == LINK_OK && !out) {
      out = true;
      NoteNumbered(cmd, seq);
    }
    if (!ArmTimeOut()) {
      result = LINK_IO_ERROR;
      break;
    }
    result = AwaitAttempt(cmd, seq, sent, reply, replyLen, [] {
      if (UdpLinkState.retryCount <= 0) return false;
      --UdpLinkState.retryCount;
      return true;
    }, &leftMs);
  }
  if (result == LINK_OK) NotePace(sentAt);
  // Cut short by a Cancel: its answer may still come, and one of an
  // unnumbered request would pass for the next one's.
  if (result == LINK_EOT && out && (seq & UDP_SEQ_MASK) == 0 && leftMs >= 0) NoteCutShort(cmd, leftMs, sentAt);
  if (seq != 0) {
    // Only if the link was not closed (and zeroed) under the transaction.
    uint16_t expect = seq;
    UdpLinkState.sequence.compare_exchange_strong(expect, seq >= UDP_SEQ_LAST ? 1 : static_cast<uint16_t>(seq + 1));
  }
  WithTimer([](UserTimer& t) { t.ClearTimeOut(); });
  return result;
}

int Udp_SendControlByte(uint8_t cmd) {
  Udp_SetParam(UDP_PARAM_TIMEOUT, LinkTimeOutSec.load());
  Udp_SetParam(UDP_PARAM_RETRY, 2);
  uint8_t reply[UDP_REPLY_BUF];
  int n = 0;
  int r = Udp_Transact(cmd, nullptr, 0, reply, &n);
  if (r == LINK_DISCONNECTED) {
    LineLost = 1;
    return LINK_IO_ERROR;
  }
  return r;
}

void Udp_LogOff(UserTimer& timer) {
  Udp_SetTimer(&timer);
  Udp_SetMainForm(nullptr, nullptr);
  Udp_SetParam(UDP_PARAM_TIMEOUT, LinkTimeOutSec.load());
  Udp_SetParam(UDP_PARAM_RETRY, 2);
  Udp_SetParam(UDP_PARAM_ABORT, 0);
  const uint32_t why = UDP_LOGOFF_USER;
  const uint8_t reason[4] = {static_cast<uint8_t>(why >> 24), static_cast<uint8_t>(why >> 16),
                             static_cast<uint8_t>(why >> 8), static_cast<uint8_t>(why)};
  uint8_t reply[UDP_REPLY_BUF];
  int n = 0;
  (void)Udp_Transact(UDP_CMD_LOGOFF, reason, sizeof reason, reply, &n);
  Udp_Close();
}
