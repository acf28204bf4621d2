/*
 * Decodes, checks and encodes UTF-8 by hand. next is the only decoder: it checks each continuation
 * byte against a range that starts narrowed for leads whose sequences could be overlong,
 * surrogates or beyond U+10FFFF, then widens to 80–BF. isValid and storable walk a string with
 * next, and xmlCanCarry judges the code points it returns.
 */
#include "base/Utf8.h"

namespace terrabo::utf8 {

char32_t next(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80)
        return lead;
    int more = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    char32_t cp = 0;
    // C0 and C1 could only start overlong forms and F5 up lie beyond U+10FFFF. They and lone
    // continuation bytes fall to kInvalid with only the lead consumed.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    } else {
        return kInvalid;
    }
    // For example, E2 82 AC: the lead gives 0x2, then (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) |
    // 0x2C = 0x20AC.
    for (int k = 0; k < more; ++k) {
        if (i >= s.size())
            return kInvalid;
        const auto b = static_cast<unsigned char>(s[i]);
        // i is not advanced past a bad byte, so that byte starts the next sequence: E2 41 gives
        // kInvalid, then 'A'.
        if (b < low || b > high)
            return kInvalid;
        low = 0x80;
        high = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    return cp;
}

bool isValid(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        if (next(s, i) == kInvalid)
            return false;
    }
    return true;
}

// For example, U+00E9 takes the two-byte branch: 0xE9 >> 6 = 3 gives C3, and 0xE9 & 0x3F = 0x29
// gives A9.
void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// kInvalid is excluded, so storable replaces malformed sequences too. Surrogates never arrive here
// from next, which rejects them.
bool xmlCanCarry(char32_t cp) {
    if (cp < 0x20)
        return cp == '\t' || cp == '\n' || cp == '\r';
    return cp != 0xFFFE && cp != 0xFFFF && cp != kInvalid;
}

// Good sequences are copied byte for byte from the input rather than re-encoded. A bad sequence of
// one or two bytes becomes three, so the output can outgrow the reserve.
std::string storable(std::string_view s) {
    std::string text;
    text.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        const char32_t cp = next(s, i);
        if (xmlCanCarry(cp))
            text.append(s.substr(start, i - start));
        else
            text += kReplacement;
    }
    return text;
}

} // namespace terrabo::utf8
