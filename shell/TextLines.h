// Lines of a text file as the programs read them: CR LF, LF or CR alone ends
// a line, and a last line without a line end still counts.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> TextLines_Split(std::string_view content);
// The first line of content, without its line end.
std::string_view TextLines_First(std::string_view content);
// The line of content that starts at pos, without its line end; pos moves
// past that line end. Call while pos < content.size().
std::string_view TextLines_At(std::string_view content, size_t& pos);
// content less one final line end.
std::string_view TextLines_DropFinalEnd(std::string_view content);

// Reads the next line of an open file into line, without its line end: true
// when a line was read, false at the end of the file or on a read error
// (std::ferror tells which). A line longer than maxBytes is cut there and
// its rest is left for the next read, so that a file without line ends is
// never taken in whole.
bool TextLines_Read(std::FILE* f, std::string& line, size_t maxBytes = static_cast<size_t>(-1));

// The first line of the file at path, read no further than its line end or
// maxBytes: false when the file cannot be opened, read or closed.
// The bound of a first line read for one value (Orvo.Inf, a data file's
// comment): far beyond any such line, and cheap to read.
constexpr size_t TextLines_FirstLineMax = 64 * 1024;
bool TextLines_ReadFirst(const std::string& path, size_t maxBytes, std::string& line);
