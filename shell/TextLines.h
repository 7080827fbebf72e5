// Lines of a text file as the programs read them: CR LF, LF or CR alone ends
// a line, and a last line without a line end still counts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> TextLines_Split(std::string_view content);
// The first line of content, without its line end.
std::string_view TextLines_First(std::string_view content);
// One line at a time, for a walk that need not split a large file up front:
// the line that starts at pos, without its line end; pos moves past the line
// end. false (line empty) when pos is at the end of content.
bool TextLines_Next(std::string_view content, size_t& pos, std::string_view& line);
