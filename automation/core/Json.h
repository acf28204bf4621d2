#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace terrabo::automation {

namespace detail {

// The double that prints, as the shortest round trip, the float's 9
// significant digits: enough to read back the same float, and no noise digits
// of a double. Whole values stay exact.
double printableFloat(float value);

// Values convert as nlohmann's own do, except the program's own 32-bit floats.
template <typename T, typename SFINAE = void>
struct JsonSerializer : nlohmann::adl_serializer<T, SFINAE> {};

template <> struct JsonSerializer<float, void> {
    template <typename BasicJson> static void to_json(BasicJson& json, float value) {
        json = printableFloat(value);
    }
    template <typename BasicJson> static void from_json(const BasicJson& json, float& value) {
        value = static_cast<float>(json.template get<double>());
    }
};

} // namespace detail

// A JSON value for the state object and for expected values in scripts.
// Objects keep their keys in insertion order so printed state reads as built.
using Json =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                         std::uint64_t, double, std::allocator, detail::JsonSerializer>;

// One line, no trailing newline, ", " and ": " between items. Whole numbers
// print as integers, non-finite ones as null.
std::string dumpJson(const Json& value);
void appendJson(std::string& out, const Json& value);

// Strict JSON: one value, surrounding whitespace allowed, nothing else.
std::optional<Json> parseJson(std::string_view text, std::string* error = nullptr);

// Appends text as a quoted JSON string. Control characters are escaped;
// bytes that are not valid UTF-8 become U+FFFD so the line stays readable by
// any JSON reader.
void appendJsonString(std::string& out, std::string_view text);

} // namespace terrabo::automation
