// Lines of a text file as the programs read them: CR LF, LF or CR alone ends
// a line, and a last line without a line end still counts. A run of CRs
// directly before an LF is one line end too: a CR LF file converted once
// more (CR CR LF) is the same file, never one with an empty line after
// each line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::vector<std::string> TextLines_Split(std::string_view content);
// The first line of content, without its line end.
inline std::string_view TextLines_First(std::string_view content);
// One line at a time, for a walk that need not split a large file up front:
// the line that starts at pos, without its line end; pos moves past the line
// end. false (line empty) when pos is at the end of content. pos is 0 or a
// place an earlier call left it.
inline bool TextLines_Next(std::string_view content, size_t& pos, std::string_view& line);

// A large file is walked line by line (KV_EDIT's rewrite of a 50 MB command
// file), so these are its hot spot and are inline.
namespace textlines_detail {

// Where the first CR or LF of n bytes lies; n when there is none. Sixteen
// bytes at a time where the processor allows, never past the line's end.
// A line's text never holds either byte, whatever ends it.
inline size_t FirstLineEnd(const char* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int hit = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    if (hit) return i + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(hit)));
  }
#endif
  for (; i < n; ++i)
    if (p[i] == '\n' || p[i] == '\r') return i;
  return n;
}

// The length of the line end at p (n bytes, p[0] a CR or LF): the CRs of a
// run and its LF when the run ends in one, else that one byte. afterCr: the
// byte before p is a CR that ended the line before, so the run was looked
// at already and holds no LF; looking again would make a file of CRs alone
// take quadratic time.
inline size_t LineEndLength(const char* p, size_t n, bool afterCr) {
  if (p[0] == '\n' || afterCr) return 1;
  size_t i = 1;
  while (i < n && p[i] == '\r') ++i;
  return i < n && p[i] == '\n' ? i + 1 : 1;
}

}  // namespace textlines_detail

inline std::string_view TextLines_First(std::string_view content) {
  // A file written with CR alone (an old Mac editor) would otherwise read
  // as one line: its sections could not be found, and a writer would add
  // them a second time.
  return content.substr(0, textlines_detail::FirstLineEnd(content.data(), content.size()));
}

inline bool TextLines_Next(std::string_view content, size_t& pos, std::string_view& line) {
  if (pos >= content.size()) {
    line = {};
    return false;
  }
  const char* p = content.data() + pos;
  const size_t n = content.size() - pos;
  const size_t len = textlines_detail::FirstLineEnd(p, n);
  line = std::string_view(p, len);
  pos += len;
  if (len < n) pos += textlines_detail::LineEndLength(p + len, n - len, len == 0 && pos > 0 && p[-1] == '\r');
  return true;
}

// content less one final line end (a CR run before the last LF with it).
std::string_view TextLines_DropFinalEnd(std::string_view content);

// Reads the next line of an open file into line, without its line end: true
// when a line was read, false at the end of the file or on a read error
// (std::ferror tells which). A line longer than maxBytes is cut there and
// its rest is left for the next read, so that a file without line ends is
// never taken in whole; a line of exactly maxBytes takes its line end with
// it, so that no empty line follows it.
bool TextLines_Read(std::FILE* f, std::string& line, size_t maxBytes = static_cast<size_t>(-1));

// The first line of the file at path, read no further than its line end or
// maxBytes: false when the file cannot be opened, read or closed.
// The bound of a first line read for one value (Orvo.Inf, a data file's
// comment): far beyond any such line, and cheap to read.
constexpr size_t TextLines_FirstLineMax = 64 * 1024;
bool TextLines_ReadFirst(const std::string& path, size_t maxBytes, std::string& line);
