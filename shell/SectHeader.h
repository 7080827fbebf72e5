// Section header lines of data files and command files. The load decides
// what the exchange gets, so its reading of a header is the one rule: the
// command-file editor and the setting screens find sections through these
// same functions, and a header that one of them misread would be written a
// second time by a screen and overwritten at load by the dealer's old value.
#pragma once

#include <string>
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

// Block (sub-header) lines such as "BLK=073;" open a block inside a section.
// The load reads one as an entry of a named item whose one value is the
// block's number, padded with zeros to the item's width: "BLK=73;",
// "BLK=073;" and "\tBLK = 73; !x" are the same block to it, and entries
// after the ";" are sent within the block. Every reader and writer of
// blocks goes through these functions, so that none takes a spelling the
// load accepts for another block and writes a second copy of the block.

// A block line as the load reads it: after blanks and tabs, the key's name
// (key is "BLK=", "LEN=", "LNO=", ...; its "=" may be left off), blanks or
// tabs, "=", a whole decimal number with any leading zeros (tabs around it
// allowed, as the load skips them there), then ";". Whatever follows the
// ";" is the line's further entries or its comment. A number of more than
// 18 significant digits is no block number.
bool Sect_BlockNumber(std::string_view line, std::string_view key, long& number);
// The same, also giving the text after the block entry's ";".
bool Sect_BlockNumber(std::string_view line, std::string_view key, long& number, std::string_view& rest);

// Both lines are block lines of the same key and number ("BLK=73;" and
// "BLK=073;"). A key is a name that is not a number (a numbered entry such
// as "0001=5;" opens no block).
bool Sect_SameBlock(std::string_view a, std::string_view b);

// The line's first entry names the key ("BLK=" ...), whether or not its
// value reads as a number: such a line ends the block before it, since the
// load either opens another block there or refuses the line. A reader that
// took the lines after "BLK=;" into the block before it would have its
// writer drop them.
bool Sect_IsBlockKey(std::string_view line, std::string_view key);

// The canonical block line: key, the number zero-padded to width digits,
// ";" ("BLK=", 73, 3 gives "BLK=073;").
std::string Sect_BlockLine(std::string_view key, long number, int width);
