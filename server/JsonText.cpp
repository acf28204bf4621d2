#include "server/JsonText.h"

#include <cstdio>

namespace terrabo::server {

void appendJsonString(std::string& out, std::string_view text, JsonIn where) {
    const bool script = where == JsonIn::Script;
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool quote = c == '"' || c == '\\';
        // Bytes from 0x80 up pass unchanged, so UTF-8 text is copied intact.
        if (u < 0x20 || (script && (quote || c == '<' || c == '>' || c == '&'))) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else if (quote) {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace terrabo::server
