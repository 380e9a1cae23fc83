// Texts from the command line or stdin shown in quillmark-batch's messages:
// control characters and escape sequences are written as visible escapes
// (\x1b, \r, \u009b), never sent raw to the terminal.
#pragma once

#include <string>

namespace qm {

// A message made safe for a terminal: C0 and C1 control characters, DEL,
// the bidirectional controls (U+202A to U+202E, U+2066 to U+2069), U+FEFF
// and bytes that are not UTF-8 are escaped; line feeds stay, and so does a
// CR LF as one line feed: a message of the program's own may have several
// lines. (What came from outside is Quoted.)
std::string Printable(const std::string& message);

// A name or value quoted for a message: "A\nB". Line breaks (LF, CR, U+2028,
// U+2029), '"' and '\' are escaped as well.
std::string Quoted(const std::string& text);

} // namespace qm
