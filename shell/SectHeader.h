// Section header lines of data files and command files. The load decides
// what the exchange gets, so its reading of a header is the one rule: the
// command-file editor and the setting screens find sections through these
// same functions, and a header that one of them misread would be written a
// second time by a screen and overwritten at load by the dealer's old value.
#pragma once

#include <string_view>

// The line, blanks (bytes up to 0x20) trimmed at both ends, begins with "/":
// it opens a section and ends the one before it.
bool Sect_IsHeader(std::string_view line);

// The name of the section a header line opens: the text after its "/" up to
// the next "/" ("/M15/;" and "\t/M15/ !x" both name M15). false for a line
// that is no header or has no second "/" (the load refuses such a line).
bool Sect_HeaderName(std::string_view line, std::string_view& name);

// Both lines are headers that name the same section.
bool Sect_SameSection(std::string_view a, std::string_view b);
