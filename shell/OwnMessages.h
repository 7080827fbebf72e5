// Messages that this program shows beyond those of the message files that
// dealers already keep: an older MSGDLG.DAT lacks them, and without a text
// of their own they would read "Can not read messagefile".
#pragma once

#include <string_view>

// The built-in message-file line ("J" + number + "=caption,text,OK,Cancel",
// CP932) of such a message; empty for every other number.
std::string_view OwnMessage_Line(std::string_view number);
