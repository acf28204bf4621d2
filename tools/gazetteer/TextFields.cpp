/*
 * Splits text into fields, folds names for comparison and trims blanks, for the data readers.
 */
#include "tools/gazetteer/TextFields.h"

#include "server/TextFold.h"

namespace terrabo::gazetteer {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t at = text.find(separator, start);
        // On the last part `at` is npos, and `substr` clamps the huge count to the text's end.
        // "a,,b" gives "a", "", "b"; an empty text gives one empty part.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

std::string folded(std::string_view text) {
    // Text that does not fold becomes "", so such names all compare equal.
    return server::foldText(text).value_or("");
}

std::string trimmedText(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace terrabo::gazetteer
