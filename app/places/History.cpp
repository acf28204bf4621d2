/*
 * Searches the stored query and answer pairs two entries at a time, giving back the first answer
 * whose query contains the typed text and which evaluates to a place.
 */
#include "app/places/History.h"

#include "app/places/LookupAnswer.h"

namespace terrabo {

std::optional<std::string> findInHistory(const std::vector<std::string>& history,
                                         const std::string& typed) {
    for (std::size_t query = 0; query + 1 < history.size(); query += 2)
        if (history[query].find(typed) != std::string::npos && evaluateAnswer(history[query + 1]))
            return history[query + 1];
    return std::nullopt;
}

} // namespace terrabo
