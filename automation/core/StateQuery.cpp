/*
 * Resolves values in a JSON state tree and compares them for script checks. valueAtPath walks a
 * dotted path such as "a.0.b", taking object members by key and array elements by index.
 * jsonMatches compares two trees and treats every number as a double within kNumberTolerance.
 * jsonContains and jsonLength build on these for membership and size checks.
 */
#include "automation/core/StateQuery.h"

#include "base/Utf8.h"

#include <charconv>
#include <cmath>

namespace terrabo::automation {

namespace {

// A path that misses returns a reference to this one static null, so the caller gets a reference
// even though the tree holds no such value.
const Json& nullValue() {
    static const Json value;
    return value;
}

// Accepts only decimal digits that fill the whole step, so "", "-1" and "2x" give nullopt and the
// path reads as missing.
std::optional<std::size_t> toIndex(std::string_view step) {
    std::size_t index = 0;
    const auto result = std::from_chars(step.data(), step.data() + step.size(), index);
    if (step.empty() || result.ec != std::errc() || result.ptr != step.data() + step.size())
        return std::nullopt;
    return index;
}

} // namespace

const Json& valueAtPath(const Json& root, std::string_view path) {
    const Json* node = &root;
    while (true) {
        const std::size_t dot = path.find('.');
        const std::string_view step = path.substr(0, dot);
        // A step is tried as a key only on objects and as an index only on arrays. A scalar
        // reached before the path ends makes the whole path miss; for example, "a.b" misses when
        // "a" holds 5.
        if (node->is_object()) {
            const auto found = node->find(std::string(step));
            node = found != node->end() ? &*found : nullptr;
        } else if (node->is_array()) {
            std::optional<std::size_t> index = toIndex(step);
            node = index && *index < node->size() ? &(*node)[*index] : nullptr;
        } else {
            node = nullptr;
        }
        if (!node)
            return nullValue();
        if (dot == std::string_view::npos)
            return *node;
        path.remove_prefix(dot + 1);
    }
}

bool jsonMatches(const Json& expected, const Json& actual) {
    // Integers and floats are one kind here: 5 matches 4.99995.
    if (expected.is_number() || actual.is_number())
        return expected.is_number() && actual.is_number() &&
               std::fabs(expected.get<double>() - actual.get<double>()) <= kNumberTolerance;
    // Numbers were handled above, so from here on differing types never match: "5" does not match
    // 5.
    if (expected.type() != actual.type())
        return false;
    switch (expected.type()) {
    case Json::value_t::array:
        if (expected.size() != actual.size())
            return false;
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (!jsonMatches(expected[i], actual[i]))
                return false;
        return true;
    // Equal sizes plus every expected key found and matching means actual has no extra keys.
    // Arrays, above, are compared position by position.
    case Json::value_t::object:
        if (expected.size() != actual.size())
            return false;
        for (const auto& [key, value] : expected.items()) {
            const auto other = actual.find(key);
            if (other == actual.end() || !jsonMatches(value, *other))
                return false;
        }
        return true;
    default:
        return expected == actual;
    }
}

bool jsonContains(const Json& container, const Json& value) {
    if (container.is_array()) {
        // The sought value is passed as expected, so 5 finds an item of 4.99995 here as well.
        for (const Json& item : container)
            if (jsonMatches(value, item))
                return true;
        return false;
    }
    // Strings are searched byte by byte for a substring; any other pairing of types is false.
    if (container.is_string() && value.is_string())
        return container.get_ref<const std::string&>().find(value.get_ref<const std::string&>()) !=
               std::string::npos;
    return false;
}

std::size_t utf8CodePoints(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count)
        utf8::next(text, i);
    return count;
}

// An array's length is its element count and a string's is its code points, not bytes; other types
// have no length.
std::optional<std::size_t> jsonLength(const Json& value) {
    if (value.is_array())
        return value.size();
    if (value.is_string())
        return utf8CodePoints(value.get_ref<const std::string&>());
    return std::nullopt;
}

} // namespace terrabo::automation
