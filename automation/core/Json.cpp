/*
 * Prints and parses JSON for scripts in one fixed form. Output uses ", " and ": " between items,
 * whole numbers below 1e15 without a fraction, other doubles in their shortest round-trip form,
 * and null for non-finite numbers. Strings are escaped, and invalid UTF-8 is replaced byte by
 * byte. Parsing rejects values nested more than kMaxDepth levels deep, which keeps the recursive
 * printer bounded.
 */
#include "automation/core/Json.h"

#include "base/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace terrabo::automation {

namespace detail {

// Non-finite values and whole values below 1e15 are returned unchanged. Other values go through 9
// significant digits, enough to tell any two floats apart. 0.1f becomes the double 0.100000001,
// which prints as such instead of the float's long binary tail.
double printableFloat(float value) {
    if (!std::isfinite(value) ||
        (value == std::trunc(value) && std::fabs(static_cast<double>(value)) < 1e15))
        return value;
    char buffer[32];
    const auto printed =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
    double nine = value;
    // If parsing fails, nine keeps the original value.
    std::from_chars(buffer, printed.ptr, nine);
    return nine;
}

} // namespace detail

namespace {

// std::to_chars, unlike printf, ignores the process locale: the GUI toolkit
// adopts the user's locale, which may use a decimal comma.
void appendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    std::to_chars_result result;
    // 3.0 prints as "3", while 2.5 goes to the shortest form.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        // Also turns -0 into 0.
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    } else {
        result = std::to_chars(buffer, buffer + sizeof buffer, value); // shortest round trip
    }
    out.append(buffer, result.ptr);
}

template <typename Integer> void appendInteger(std::string& out, Integer value) {
    char buffer[32];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Deep enough for any state; the printer recurses.
constexpr int kMaxDepth = 200;

} // namespace

void appendJsonString(std::string& out, std::string_view text) {
    static const char* const hex = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            const std::size_t start = i;
            // A valid multibyte sequence is copied whole, and i has already been advanced past it.
            if (utf8::next(text, i) == utf8::kInvalid) {
                // One replacement a byte, as before the next lead byte.
                out += utf8::kReplacement;
                i = start + 1;
            } else {
                out.append(text.substr(start, i - start));
            }
        }
    }
    out += '"';
}

void appendJson(std::string& out, const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
    // Values with no JSON text print as null.
    case Json::value_t::discarded:
    case Json::value_t::binary:
        out += "null";
        break;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        break;
    case Json::value_t::number_integer:
        appendInteger(out, value.get<std::int64_t>());
        break;
    case Json::value_t::number_unsigned:
        appendInteger(out, value.get<std::uint64_t>());
        break;
    case Json::value_t::number_float:
        appendNumber(out, value.get<double>());
        break;
    case Json::value_t::string:
        appendJsonString(out, value.get_ref<const std::string&>());
        break;
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json& item : value) {
            if (!first)
                out += ", ";
            first = false;
            appendJson(out, item);
        }
        out += ']';
        break;
    }
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first)
                out += ", ";
            first = false;
            appendJsonString(out, key);
            out += ": ";
            appendJson(out, item);
        }
        out += '}';
        break;
    }
    }
}

std::string dumpJson(const Json& value) {
    std::string out;
    appendJson(out, value);
    return out;
}

std::optional<Json> parseJson(std::string_view text, std::string* error) {
    // The callback sees every depth; rejecting deep values afterwards keeps the
    // printer's recursion bounded.
    int deepest = 0;
    // The parser's callback receives each value's nesting level, and the deepest one seen is kept.
    const auto depth = [&](int level, Json::parse_event_t, Json&) {
        deepest = std::max(deepest, level);
        return true;
    };
    try {
        Json value = Json::parse(text.begin(), text.end(), depth);
        if (deepest > kMaxDepth) {
            if (error)
                *error = "nested too deeply";
            return std::nullopt;
        }
        return value;
    } catch (const Json::exception& e) { // syntax, or a number out of range
        if (error) {
            // Without the library's "[json.exception.parse_error.101] " tag.
            std::string_view message = e.what();
            if (const std::size_t tag = message.find("] "); tag != std::string_view::npos)
                message.remove_prefix(tag + 2);
            *error = std::string(message);
        }
        return std::nullopt;
    }
}

} // namespace terrabo::automation
