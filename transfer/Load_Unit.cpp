/*
 * Sends a load file to the exchange over UDP or the serial link and records what the exchange
 * refuses. Execute reads the control definitions, checks command files line by line before
 * anything is sent, and then runs Load_Send. Load_Send counts the lines, opens and begins a
 * session, and runs one or two passes. Data loads send every line in a first pass and put faults
 * in LOADERR.TMP, and the second pass resends those lines and writes faults to the error list. The
 * atomics and the mutex-guarded caption, fix line and timing are shared with the view's thread,
 * which reads counters, sets LoadCancel and answers the fix dialog through Load_FixAnswer.
 */
#include "transfer/Load_Unit.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "link/Comm_Unit.h"
#include "link/UDP_Unit.h"
#include "platform/FileSys.h"
#include "shell/Global_Unit.h"
#include "shell/Language_Unit.h"
#include "transfer/Control_Unit.h"

// Execute sets 0 while the control file is read, 1 during the command pre-check and 2 while
// sending.
std::atomic<int> LoadPhase{0};
// Polled before each entry; 1 stops the pass loop.
std::atomic<int> LoadCancel{0};
// 0 while the fix dialog is open, 1 when a fixed line was given, and any other value ends the
// load.
std::atomic<int> LoadFixResult{0};
// In pass 1 the physical line number of the load file; in pass 2 the number stored in the retry
// record. Both kinds of record carry it.
std::atomic<int> LoadLineNo{0};
// Set by Line_Count, then grown by one for each line put in the retry file and each fixed line,
// since those lines are sent again.
std::atomic<int> LoadTotal{0};
std::atomic<int> LoadDoneCount{0};
std::atomic<int> LoadErrCount{0};

namespace {

std::mutex g_mu;  // the caption, the fixed line and the timing
std::string g_caption;
std::string g_fixLine;
LoadTiming g_timing;

// Longer text is split at a ':' into pieces of at most this size.
constexpr size_t kPieceMax = 238;

// Strips every byte up to space, control bytes included, from both ends; bytes from 0x80 up are
// kept.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

// Text comparison without regard to ASCII letter case, bytes unsigned.
int CompareNoCase(std::string_view a, std::string_view b) {
  // Only a to z are folded. For example, "abc" against "ABD" gives 'C' - 'D' = -1, and a strict
  // prefix sorts first.
  auto fold = [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? u - 32 : u;
  };
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int d = fold(a[i]) - fold(b[i]);
    if (d != 0) return d;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::string MenuCaptionNow() {
  return Ctl_State.Menu ? "/" + Ctl_State.Menu->Name + "/" : std::string();
}

}  // namespace

void Load_SetTiming(const LoadTiming& t) {
  std::lock_guard<std::mutex> g(g_mu);
  g_timing = t;
}

LoadTiming Load_GetTiming() {
  std::lock_guard<std::mutex> g(g_mu);
  return g_timing;
}

std::string Load_MenuCaption() {
  std::lock_guard<std::mutex> g(g_mu);
  return g_caption;
}

void Load_SetMenuCaption(const std::string& caption) {
  std::lock_guard<std::mutex> g(g_mu);
  g_caption = caption;
}

// The line is stored before the result is set, so AskFix, which wakes on the result, reads the new
// line.
void Load_FixAnswer(int result, const std::string& line) {
  {
    std::lock_guard<std::mutex> g(g_mu);
    g_fixLine = line;
  }
  LoadFixResult = result;
}

int Load_Percent(int done, int total) {
  if (total <= 0) return 0;
  // long long keeps done × 100 from overflowing; for example, 7 of 9 gives 77.
  long long p = static_cast<long long>(done) * 100 / total;
  return static_cast<int>(std::clamp<long long>(p, 0, 100));
}

std::string Load_ProgressText(int done, int total) {
  return std::to_string(done) + "/" + std::to_string(total) + "(" + std::to_string(Load_Percent(done, total)) + "%)";
}

std::string Load_ResultMessage(int phase, int result, bool lineLost, bool cancelled) {
  // A lost line outranks a cancel, and both outrank the phase and result.
  if (lineLost) return "5301";
  if (cancelled) return "5501";
  if (phase == 0) return "9021";
  if (phase == 1) {
    if (const char* m = Ctl_LineErrorMessage(result)) return m;
    switch (result) {
      case 100: return "5502";
      case 200: return "5504";
      default: return "9512";
    }
  }
  switch (result) {
    case 100: return "5502";
    case 200: return "5504";
    case 300: return "5503";
    case 400: return "5506";
    case 500: return "5507";
    case 600: return "5508";
    default: return "5501";
  }
}

LoadRole Load_Role(int systemType, int kind) {
  if (systemType == 1) {
    // The same kind can differ by system: kind 3 is range data for system type 1 but other data
    // otherwise.
    if (kind >= 0 && kind <= 4) return LoadRole::RangeData;
    if (kind == 6) return LoadRole::Part;
    if (kind == 7) return LoadRole::Command;
    if (kind == 8) return LoadRole::Kanji;
    return LoadRole::OtherData;
  }
  if (kind >= 0 && kind <= 2) return LoadRole::RangeData;
  if (kind == 4) return LoadRole::Part;
  if (kind == 5) return LoadRole::Command;
  if (kind == 7) return LoadRole::Kanji;
  return LoadRole::OtherData;
}

std::string_view Load_RangeKey(int systemType, int kind) {
  if (kind == 1) return "TEL=";
  if (kind == 2 && systemType == 1) return "ID=";
  return "NO=";
}

LoadEngine::LoadEngine(LoadParams p, LoadView& view)
    : p_(std::move(p)), view_(view), role_(Load_Role(p_.systemType, p_.kind)), t_(Load_GetTiming()) {
  // Paths below are built by appending file names directly to the folder.
  p_.folder = fsys::WithSlash(p_.folder);
}

void LoadEngine::Pause(int ms) const {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void LoadEngine::SendEndByte() {
  if (p_.ethernet) {
    // After the disconnect notice the exchange is gone: nothing more goes out.
    if (LineLost == 1) return;
    (void)Udp_SendControlByte(UDP_CMD_END_SESSION);
  } else {
    (void)Comm_SendByte(UDP_CMD_END_SESSION);
  }
}

int LoadEngine::Execute() {
  LoadPhase = 0;
  int result = 0;
  view_.ToggleCursor();
  // Definitions read here are freed on every return path.
  if (p_.readControl) {
    int r = Ctl_File_Read();
    if (r != 0) {
      Ctl_Def_Free();
      return r;
    }
  }
  if (IsCommand()) {
    LoadPhase = 1;
    result = Cmd_PreCheck();
    if (result != 0) view_.ToggleCursor();
  }
  if (result == 0) {
    view_.ToggleCursor();
    memoFull_ = false;
    memoLines_ = 0;
    LoadPhase = 2;
    result = Load_Send();
  }
  if (p_.readControl) Ctl_Def_Free();
  return result;
}

int LoadEngine::Cmd_PreCheck() {
  std::string content;
  if (!fsys::ReadFile(p_.folder + p_.fileName, content)) return 100;
  Ctl_Menu_Clear();
  loaderr::Lines in(std::move(content));
  // Stops at the first nonzero code, so no line is sent when any line of a command file fails its
  // check.
  for (std::string line; in.Next(line);) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == '!') continue;
    int r = t[0] == '/' ? Ctl_Menu_Select(t) : Ctl_Line_Check(t, 0);
    if (r != 0) return r;
  }
  return 0;
}

int LoadEngine::Line_Count() {
  std::string content;
  if (!fsys::ReadFile(p_.folder + p_.fileName, content)) return 100;
  loaderr::Lines in(std::move(content));
  int total = 0;
  bool verdict = false;
  for (std::string line; in.Next(line);) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == '!') continue;
    // Uses the same filter as pass 1 of Load_Send, so the total matches the lines that will be
    // shown; menu lines always count.
    if (t[0] != '/' && RangeApplies()) {
      verdict = Range_Check(t, verdict);
      if (!verdict) continue;
    }
    ++total;
  }
  LoadTotal = total;
  return 0;
}

bool LoadEngine::Range_Check(std::string_view text, bool previous) const {
  std::string_view key = Load_RangeKey(p_.systemType, p_.kind);
  size_t k = text.find(key);
  // A line without the key takes the verdict of the last keyed line, so lines after a selected
  // record follow it.
  if (k == std::string_view::npos) return previous;
  size_t s = k + key.size();
  size_t g = text.find('>', s);
  // A key with no closing '>' excludes the line.
  if (g == std::string_view::npos) return false;
  std::string_view value = text.substr(s, g - s);
  std::string from = Trim(p_.rangeFrom), to = Trim(p_.rangeTo);
  // The comparison is text, not numeric: "10" sorts before "9". With only one bound given, the
  // other side is open.
  if (from.empty()) return CompareNoCase(value, to) <= 0;
  if (to.empty()) return CompareNoCase(value, from) >= 0;
  return CompareNoCase(value, from) >= 0 && CompareNoCase(value, to) <= 0;
}

std::vector<std::string> LoadEngine::Entries(std::string_view line, char terminator) {
  // A menu line, a comment or a load with no current menu stays a single entry.
  if (line.empty() || line[0] == '/' || line[0] == '!' || terminator == 0) return {std::string(line)};
  std::vector<std::string> out;
  size_t pos = 0;
  // Every terminator ends an entry, also one inside a comment: a comment
  // entry ("!" first) is passed over by the caller, and the entries after
  // it on the line are sent.
  while (pos < line.size()) {
    size_t t = line.find(terminator, pos);
    if (t == std::string_view::npos) {
      std::string rest = Trim(line.substr(pos));
      if (!rest.empty()) out.push_back(rest);
      break;
    }
    // Each entry keeps its terminator; for example, "A;B;C" with ';' gives "A;", "B;" and "C".
    out.push_back(Trim(line.substr(pos, t - pos + 1)));
    pos = t + 1;
  }
  // A line of blanks still gives one empty entry.
  if (out.empty()) out.emplace_back();
  return out;
}

int LoadEngine::Reply_Class(const char* reply, int length, bool udp) {
  if (length < 1) return 0;
  switch (reply[0]) {
    case '/': {
      // The status digit follows the command byte in a UDP reply, so it sits one byte later than
      // in a serial block.
      int i = udp ? 2 : 1;
      if (length <= i) return 0;
      // '0' gives 1, which is accepted; '1' gives 2, which Session_Begin counts as a refusal; 'C'
      // gives 6, which Line_Send treats as a refusal with a code.
      return reply[i] == '0' ? 1 : (reply[i] == '1' ? 2 : 0);
    }
    case 'A': return 4;
    case 'C': return 6;
    default: return 0;
  }
}

bool LoadEngine::Session_Open() {
  if (p_.ethernet) {
    int r = Udp_Flush();
    // A disconnect is recorded for Load_ResultMessage and also stops SendEndByte from sending.
    if (r == LINK_DISCONNECTED) LineLost = 1;
    if (r != LINK_OK) return false;
    Udp_SetParam(UDP_PARAM_TIMEOUT, p_.linkTimeOutSec);
    Udp_SetParam(UDP_PARAM_RETRY, 2);
    uint8_t reply[UDP_REPLY_BUF];
    int n = 0;
    r = Udp_Transact(UDP_CMD_LOAD_SESSION, nullptr, 0, reply, &n);
    if (r == LINK_DISCONNECTED) {
      LineLost = 1;
      return false;
    }
    if (r != LINK_OK || reply[0] != UDP_CMD_TEL_START) {
      SendEndByte();
      return false;
    }
    return true;
  }
  Comm_Purge();
  Comm_SetRcvTimeOut(p_.rcvTimeOutMs);
  uint8_t b = 0;
  // Any other reply byte, or a failed send or read, ends the session attempt with the end byte.
  if (Comm_SendByte(UDP_CMD_LOAD_SESSION) != LINK_OK || Comm_ReadByte(b) != LINK_OK || b != 0x80) {
    SendEndByte();
    return false;
  }
  return true;
}

bool LoadEngine::Session_Begin() {
  bool refused = false;
  if (p_.ethernet) {
    Udp_SetParam(UDP_PARAM_TIMEOUT, p_.linkTimeOutSec);
    Udp_SetParam(UDP_PARAM_RETRY, 2);
    uint8_t reply[UDP_REPLY_BUF];
    int n = 0;
    int r = Udp_Transact(UDP_CMD_BEGIN_LOAD, nullptr, 0, reply, &n);
    if (r == LINK_DISCONNECTED) {
      LineLost = 1;
      return false;
    }
    if (r != LINK_OK) {
      SendEndByte();
      return false;
    }
    refused = reply[0] == UDP_CMD_REFUSED ||
              Reply_Class(reinterpret_cast<const char*>(reply), n + 1, true) == 2;
  } else {
    const char begin[2] = {0x22, '0'};
    char buf[kCommBufSize];
    int len = 0;
    if (Comm_SendBlock(begin, 2) != LINK_OK || Comm_WaitBlock(buf, len) != LINK_OK) {
      Pause(t_.beforeEndByteMs);
      SendEndByte();
      return false;
    }
    refused = (len >= 1 && static_cast<uint8_t>(buf[0]) == UDP_CMD_REFUSED) || Reply_Class(buf, len, false) == 2;
  }
  if (refused) {
    Pause(t_.beforeEndByteMs);
    SendEndByte();
    return false;
  }
  return true;
}

void LoadEngine::Session_End() {
  if (p_.ethernet) {
    if (LineLost == 1) return;
    Udp_SetParam(UDP_PARAM_TIMEOUT, p_.linkTimeOutSec);
    Udp_SetParam(UDP_PARAM_RETRY, 2);
    uint8_t reply[UDP_REPLY_BUF];
    int n = 0;
    int r = Udp_Transact(UDP_CMD_END_LOAD, nullptr, 0, reply, &n);
    // The sequence is reset whether or not the end transaction succeeded.
    Udp_SetParam(UDP_PARAM_SEQUENCE, 0);
    if (r == LINK_DISCONNECTED) {
      LineLost = 1;
      return;
    }
    if (r != LINK_OK) {
      SendEndByte();
      return;
    }
  } else {
    char buf[kCommBufSize];
    int len = 0;
    if (Comm_SendBlock("B0", 2) != LINK_OK || Comm_WaitBlock(buf, len) != LINK_OK) {
      Pause(t_.beforeEndByteMs);
      SendEndByte();
      return;
    }
  }
  Pause(t_.beforeEndByteMs);
  SendEndByte();
}

int LoadEngine::Line_Send(const std::string& text) {
  exchCode_.clear();
  refused_ = false;
  int result = 0;
  const char digit = IsCommand() ? '1' : '0';
  std::string rest = text;
  while (!rest.empty()) {
    std::string piece;
    if (rest.size() <= kPieceMax) {
      piece.swap(rest);
    } else {
      size_t cut = 0;
      // The cut is the last ':' at index 1 to 237; the piece stops before it and the rest starts
      // with it. For example, 300 bytes with ':' at 100 and 200 go as bytes 0 to 199, then the
      // remaining 100.
      for (size_t i = 1; i < kPieceMax; ++i)
        if (rest[i] == ':') cut = i;
      // Text over the limit with no ':' there is not sent at all.
      if (cut == 0) return 1;
      piece = rest.substr(0, cut);
      rest.erase(0, cut);
    }
    std::string code;
    int cls;
    if (p_.ethernet) {
      Udp_SetParam(UDP_PARAM_TIMEOUT, t_.pieceTimeOutSec);
      Udp_SetParam(UDP_PARAM_RETRY, p_.retryCount);
      std::string payload = digit + piece;
      uint8_t reply[UDP_REPLY_BUF];
      int n = 0;
      int r = Udp_Transact(UDP_CMD_DATA_LINE, payload.data(), static_cast<int>(payload.size()), reply, &n);
      if (r == LINK_DISCONNECTED) LineLost = 1;
      if (r != LINK_OK) return 1;
      const char* buf = reinterpret_cast<const char*>(reply);
      const int len = n + 1;  // command byte and payload
      if (reply[0] == UDP_CMD_LINE_CODE) {
        cls = 6;
      } else {
        // The exchange has taken the whole text.
        if (n >= 2 && reply[2] == 'F') return result;
        cls = Reply_Class(buf, len, true);
      }
      // The refusal code starts 5 bytes into a UDP reply and 2 into a serial block, and at most
      // six characters are taken.
      if (cls == 6 && len > 5) code.assign(buf + 5, static_cast<size_t>(std::min(6, len - 5)));
    } else {
      Pause(t_.beforePieceMs);
      std::string block = std::string("A") + digit + piece;
      char buf[kCommBufSize];
      int len = 0;
      if (Comm_SendBlock(block.data(), static_cast<int>(block.size())) != LINK_OK) return 1;
      if (Comm_WaitBlock(buf, len) != LINK_OK) return 1;
      cls = Reply_Class(buf, len, false);
      if (cls == 6 && len > 2) code.assign(buf + 2, static_cast<size_t>(std::min(6, len - 2)));
    }
    if (cls == 6) {
      // A refusal stays one even when its code did not come.
      exchCode_ = loaderr::PadCode(code);
      refused_ = true;
    } else if (cls != 1) {
      // An unclear reply marks the line failed, but the remaining pieces are still sent; exchCode_
      // holds the last refusal.
      result = 1;
    }
  }
  return result;
}

int LoadEngine::RetryLine_Write(std::string_view line) {
  return retry_.Write(loaderr::RetryRecord(LoadLineNo, Ctl_State.Menu, Ctl_State.Required, line));
}

int LoadEngine::ErrLine_Write(std::string_view code, std::string_view line) {
  return out_.Write(loaderr::ErrRecord(LoadLineNo, code, line));
}

int LoadEngine::AskFix(const std::string& errText, const std::string& line, std::string& fixed) {
  LoadFixResult = 0;
  view_.AskFix(errText, line);
  while (LoadFixResult == 0) std::this_thread::sleep_for(std::chrono::milliseconds(t_.fixPollMs));
  if (LoadFixResult != 1) return 0;
  std::lock_guard<std::mutex> g(g_mu);
  fixed = g_fixLine;
  return 1;
}

int LoadEngine::Load_Send() {
  const bool kanji = IsKanji();
  // Commands and kanji go straight to the list in one pass; other data gets a retry pass.
  const int passes = (IsCommand() || kanji) ? 1 : 2;
  const std::string loadPath = p_.folder + p_.fileName;
  const std::string retryPath = p_.folder + "LOADERR.TMP";
  const std::string listPath = p_.folder + (IsCommand() ? "CONTROL.ERR" : "OTHER.ERR");
  // A retry file that a killed load left; only the one this load makes is
  // removed at its end, never what stands there in its place.
  fsys::RemoveWorkFile(retryPath);

  int r = Line_Count();
  if (r != 0) return r;
  LoadDoneCount = 0;
  LoadLineNo = 0;
  LoadErrCount = 0;
  Load_SetMenuCaption("");
  view_.ShowCounters();
  // Nothing to send: no session is opened.
  if (LoadTotal == 0) return 0;

  Pause(t_.beforeSessionMs);
  view_.StartTimer();
  Ctl_Menu_Clear();
  bool verdict = false;
  // A session that fails to open or begin ends the load with 300 and nothing is written.
  if (!Session_Open()) return 300;
  Pause(t_.openToBeginMs);
  if (!Session_Begin()) return 300;
  if (p_.ethernet) Udp_SetParam(UDP_PARAM_SEQUENCE, 1);

  int result = 0;
  bool stop = false;
  for (int pass = 1; pass <= passes && !stop; ++pass) {
    std::string content;
    if (!fsys::ReadFile(pass == 1 ? loadPath : retryPath, content)) {
      result = 100;
      break;
    }
    // The single pass, and the second of two, write the error list; the first of two writes the
    // retry file.
    const bool toList = passes == 1 || pass == 2;
    if (!(toList ? out_.OpenList(listPath) : retry_.OpenWork(retryPath))) {
      result = 100;
      break;
    }
    loaderr::Lines in(std::move(content));
    std::vector<std::string> entries;
    size_t next = 0;
    std::string physical, fixed;
    bool haveFixed = false;

    // A listed fault: 0 go on, -1 the user stopped in the fix dialog, else
    // the load's result.
    auto fault = [&](const std::string& code, const std::string& errText, const std::string& text,
                     int kanjiEnd) -> int {
      // Every kanji fault is listed and ends the load with kanjiEnd.
      if (kanji) {
        int w = ErrLine_Write(code, text);
        return w != 0 ? w : kanjiEnd;
      }
      if (passes == 2 && pass == 1) {
        ++LoadErrCount;
        view_.ShowErrCount();
        if (int w = RetryLine_Write(text)) return w;
        // The line will be sent again in pass 2, so it counts toward the total again.
        ++LoadTotal;
        return 0;
      }
      // Pass 2 faults were already counted in pass 1.
      if (pass == 1) ++LoadErrCount;
      view_.ShowErrCount();
      if (int w = ErrLine_Write(code, text)) return w;
      if (IsCommand() && p_.fixErrors) {
        std::string f;
        if (AskFix(errText, text, f) == 0) return -1;
        fixed = f;
        haveFixed = true;
        ++LoadTotal;
      }
      return 0;
    };

    for (;;) {
      if (LoadCancel == 1) {
        stop = true;
        if (p_.ethernet) Udp_SetParam(UDP_PARAM_ABORT, 0);
        break;
      }
      std::string text;
      bool first = false;
      if (next < entries.size()) {
        text = entries[next++];
      } else {
        std::string line;
        // A fixed line is taken before the next file line and keeps the current LoadLineNo.
        if (haveFixed) {
          line = fixed;
          haveFixed = false;
        } else if (pass == 2) {
          loaderr::RetryRecordIn rec;
          int rr = loaderr::ReadRetry(in, rec);
          if (rr == 0) break;
          if (rr != 1) {
            result = rr;
            break;
          }
          LoadLineNo = rec.lineNo;
          // The menu and required values in force when the line failed are restored, so it is
          // checked in the same context.
          if (rec.menuLine.empty()) Ctl_Menu_Clear();
          else Ctl_Menu_Select(rec.menuLine);
          Ctl_State.Required = rec.required;
          Load_SetMenuCaption(MenuCaptionNow());
          line = rec.text;
        } else {
          if (!in.Next(line)) break;
          ++LoadLineNo;
        }
        // Kanji lines are sent untrimmed.
        if (!kanji) line = Trim(line);
        physical = line;
        first = true;
        entries = Entries(line, Ctl_State.Menu ? Ctl_State.Delim.Terminator : 0);
        if (entries.size() < 2) {
          entries.clear();
          text = line;
        } else {
          text = entries[0];
        }
        // Entry 0 is already taken when the line split; otherwise entries is empty.
        next = entries.empty() ? 0 : 1;
      }

      if (text.empty() || text[0] == '!') continue;
      int code;
      bool data = false;
      if (text[0] == '/') {
        code = Ctl_Menu_Select(text);
        Load_SetMenuCaption(MenuCaptionNow());
      } else {
        // Range filtering applies only in pass 1; retried lines already passed it.
        if (pass == 1 && RangeApplies()) {
          verdict = Range_Check(text, verdict);
          if (!verdict) continue;
        }
        code = Ctl_Line_Check(text, 0);
        data = true;
      }

      if (first) {
        // After 18 shown lines, the view is told the memo is full.
        if (!memoFull_ && memoLines_ >= 18) memoFull_ = true;
        view_.ShowLine(physical, memoFull_);
        ++memoLines_;
        ++LoadDoneCount;
      }

      // 100 and 200 end the load without being listed.
      if (code == 100 || code == 200) {
        result = code;
        break;
      }
      int f = 0;
      if (code != 0) {
        std::string_view err = code >= 1 && code < static_cast<int>(LoadErrorText.size())
                                   ? LoadErrorText[static_cast<size_t>(code)]
                                   : std::string_view();
        f = fault(std::to_string(code), std::string(err), text, 600);
      } else if (data && Ctl_State.Item && Ctl_State.Item->FormatFlag == 1) {
        if (Line_Send(Ctl_State.Command) != 0) {
          result = 300;
          break;
        }
        if (refused_) {
          std::string mid = exchCode_.substr(3, 3);
          // Positions 3 to 5 of the code choose the kanji result; for example, "123802" gives 400.
          int kanjiEnd = mid == "802" ? 400 : (mid == "801" ? 500 : 600);
          f = fault(exchCode_, exchCode_, text, kanjiEnd);
        } else if (pass == 2 && LoadErrCount > 0) {
          --LoadErrCount;
          view_.ShowErrCount();
        }
      }
      if (f == -1) {
        stop = true;
        break;
      }
      if (f != 0) {
        result = f;
        break;
      }
    }

    // out_ is closed after each pass; in a first pass that did not open it, Close returns 0.
    if (out_.Close() != 0 && result == 0) result = 100;
    // Pass 2 reads the retry file back: a write error that only its close
    // tells would have it send a short file.
    if (!toList && retry_.Settle() != 0 && result == 0) result = 100;
    if (result != 0) stop = true;
  }

  Pause(t_.beforeDeleteMs);
  // Removes the retry file whether or not the passes succeeded.
  retry_.Discard();
  // A Cancel that came after the last wait must not cut the session's end short.
  if (p_.ethernet && LoadCancel == 1) Udp_SetParam(UDP_PARAM_ABORT, 0);
  // The session is ended on every path past Session_Begin, failures included.
  Session_End();
  return result;
}
