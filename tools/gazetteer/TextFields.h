#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The data packages' text: fields, numbers and names as the builder compares
// them.
namespace terrabo::gazetteer {

// The parts between the separators, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator);

// The parts point into the text: a temporary string would leave them dangling.
std::vector<std::string_view> split(std::string&& text, char separator) = delete;

// The whole text as a number, or false with `out` unreliable.
template <typename T> bool number(std::string_view text, T& out) {
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The folded form of a name, "" when it is not UTF-8.
std::string folded(std::string_view text);

// Without the spaces and tabs around it.
std::string trimmedText(std::string_view s);

} // namespace terrabo::gazetteer
