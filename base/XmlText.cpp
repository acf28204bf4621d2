/*
 * Escapes text for XML and HTML one byte at a time; escaped builds a fresh string through
 * appendEscaped. Multi-byte UTF-8 passes through unchanged because all its bytes are 0x80 or
 * above.
 */
#include "base/XmlText.h"

namespace terrabo::xml {

void appendEscaped(std::string& out, std::string_view text, Escapes escapes) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += escapes.quotes ? "&quot;" : "\"";
            break;
        case '\'':
            out += escapes.quotes ? "&#39;" : "'";
            break;
        // Off by default: an XML reader turns a literal CR into LF, so a caller that must keep it
        // asks for &#13;, as writeStringArray does.
        case '\r':
            out += escapes.carriageReturn ? "&#13;" : "\r";
            break;
        default:
            out += c;
        }
    }
}

std::string escaped(std::string_view text, Escapes escapes) {
    std::string out;
    // The output is at least as long as the input, so this reserve is never too large.
    out.reserve(text.size());
    appendEscaped(out, text, escapes);
    return out;
}

} // namespace terrabo::xml
