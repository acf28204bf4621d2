/*
 * Builds the lookup, suggestion and map addresses from a base URL. Each one strips trailing
 * slashes from the base and percent-escapes the user's text, so that the text stays a single query
 * value.
 */
#include "app/places/LookupRequest.h"

namespace terrabo {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// A base given with a trailing slash would otherwise double the path's.
std::string_view withoutTrailingSlashes(std::string_view base) {
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    return base;
}

} // namespace

std::string escapeQueryValue(std::string_view utf8, std::string_view alsoKept) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c) || alsoKept.find(ch) != std::string_view::npos) {
            escaped += ch;
        } else {
            escaped += '%';
            // Upper nibble then lower nibble: a space (0x20) becomes %20, and the UTF-8 bytes C3
            // A9 of é become %C3%A9.
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0x0F];
        }
    }
    return escaped;
}

LookupRequest makeLookupRequest(std::string_view base, std::string_view placeText) {
    LookupRequest request;
    request.url = std::string(withoutTrailingSlashes(base)) +
                  "/zentra/decode.php?address=" + escapeQueryValue(placeText);
    // The body carries the full address, URL and all, not just the place text.
    request.body = request.url;
    return request;
}

std::string makeSuggestAddress(std::string_view base, std::string_view text, int limit) {
    return std::string(withoutTrailingSlashes(base)) + "/suggest?q=" + escapeQueryValue(text) +
           "&limit=" + std::to_string(limit);
}

std::string makeMapAddress(std::string_view base, std::string_view placeText) {
    // Only here is a comma kept, so "48.85,2.35" stays as typed; the other builders turn it into
    // %2C.
    return std::string(withoutTrailingSlashes(base)) +
           "/maps?q=" + escapeQueryValue(placeText, ",");
}

} // namespace terrabo
