/*
 * Pulls the first {"gzip":"..." string out of a script bundle, decodes its base64 text into bytes,
 * and inflates those bytes as a gzip stream into the returned text. A missing marker, a missing
 * closing quote, a character outside the base64 alphabet or any zlib error gives nullopt.
 */
#include "tools/gazetteer/AirportBundle.h"

#include <zlib.h>

#include <cstdint>
#include <string_view>

namespace terrabo::gazetteer {

std::optional<std::string> unpackAirports(const std::string& bundle) {
    // The payload starts right after the marker and ends at the next '"', which base64 text cannot
    // contain.
    static constexpr std::string_view kMarker = "{\"gzip\":\"";
    const size_t start = bundle.find(kMarker);
    if (start == std::string::npos)
        return std::nullopt;
    const size_t from = start + kMarker.size();
    const size_t end = bundle.find('"', from);
    if (end == std::string::npos)
        return std::nullopt;
    std::string packed;
    // Four characters carry three bytes, so 3/4 of the character count is the decoded size: 8
    // characters give 6 bytes.
    packed.reserve((end - from) * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = from; i < end; ++i) {
        const char c = bundle[i];
        int v;
        // '=' padding ends the decoding, and anything after it is ignored.
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=')
            break;
        else
            return std::nullopt;
        // Each character adds six bits, and after four of them the 24 bits split into three bytes,
        // high to low: values 19, 22, 5 and 46 give 0x4D616E, which is the bytes 0x4D, 0x61 and
        // 0x6E.
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            packed += static_cast<char>(bits >> 16);
            packed += static_cast<char>(bits >> 8);
            packed += static_cast<char>(bits);
            bits = 0;
            count = 0;
        }
    }
    // Three leftover characters hold 18 bits, whose top 16 make two bytes; two hold 12 bits, whose
    // top 8 make one. A single leftover character has fewer than 8 bits and is dropped.
    if (count == 3) {
        packed += static_cast<char>(bits >> 10);
        packed += static_cast<char>(bits >> 2);
    } else if (count == 2) {
        packed += static_cast<char>(bits >> 4);
    }

    z_stream z{};
    // 16 + MAX_WBITS makes zlib expect a gzip header and trailer.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    std::string out;
    // Each inflate call fills at most this 64 KiB buffer, and only the part it filled is appended.
    char buffer[1 << 16];
    z.next_in = reinterpret_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    int rc;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        // When the input runs out before Z_STREAM_END, inflate can make no progress and returns
        // Z_BUF_ERROR, so a truncated stream ends here instead of looping.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&z);
            return std::nullopt;
        }
        out.append(buffer, sizeof buffer - z.avail_out);
    } while (rc != Z_STREAM_END);
    inflateEnd(&z);
    return out;
}

} // namespace terrabo::gazetteer
