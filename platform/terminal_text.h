// Text on its way to a terminal, a log or a transcript, where a byte from
// a damaged file must not act as an order to the terminal.
#pragma once

#include <string>
#include <string_view>

namespace dravik::platform {

// How a box or text appears in the transcript, on standard error and
// wherever else text from a file may reach a terminal: CR and LF written as
// \r, \n, other control characters (a NUL, which a terminal shows as
// nothing) as \x00 … \x1F, \x7F; a tab as it is; the C1 controls and the
// bidirectional overrides and isolates as \u009B, \u202E …; a byte that is
// not part of a well-formed UTF-8 character as \xBF.  Its output is its own
// fixed point: escaping twice changes nothing.
std::string TranscriptText(std::string_view text);

}  // namespace dravik::platform
