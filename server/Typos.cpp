/*
 * Matches names despite typing mistakes. phoneticKey and soundKey spell a folded name by ear, and
 * deletionVariants and typoVariants list the texts a key reaches by dropping letters. A mistake is
 * found only where the variant lists of a filed name and of a query meet, so both must be built
 * the same way; editDistance, through typoDistance, then checks each candidate.
 */
#include "server/Typos.h"

#include <algorithm>
#include <array>

namespace terrabo::server {

int typoBudget(size_t length) {
    // Example: "oslo" (4 letters) allows no edit, "tallinn" (7) one, "amsterdam" (9) two.
    return length >= 9 ? 2 : length >= 5 ? 1 : 0;
}

int indexedDeletions(size_t length) {
    return length > 16 ? 1 : typoBudget(length);
}

std::vector<std::string> deletionVariants(std::string_view key, int deletions) {
    std::vector<std::string> out{std::string(key)};
    size_t from = 0;
    for (int round = 0; round < deletions; ++round) {
        const size_t to = out.size();
        for (size_t i = from; i < to; ++i) {
            // A copy, not a reference: push_back below may reallocate out and leave a reference
            // dangling.
            const std::string base = out[i];
            for (size_t at = 0; at < base.size(); ++at) {
                // Deleting either of two equal neighbours gives the same text.
                if (at > 0 && base[at] == base[at - 1])
                    continue;
                std::string v = base;
                v.erase(at, 1);
                out.push_back(std::move(v));
            }
        }
        // Each round deletes only from the texts the last round made, so round two yields
        // two-letter deletions; "tallin" with one deletion gives itself and allin, tllin, talin,
        // talln, talli.
        from = to;
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string phoneticKey(std::string_view folded) {
    std::string out;
    out.reserve(folded.size());
    for (size_t i = 0; i < folded.size(); ++i) {
        char c = folded[i];
        const char next = i + 1 < folded.size() ? folded[i + 1] : '\0';
        if (c == 'p' && next == 'h') {
            c = 'f';
            ++i;
        } else if (c == 'c' && next == 'k') {
            c = 'k';
            ++i;
        } else if (c == 'c') {
            // Always k, never s: a mistake next to it ("Chciago") stays one.
            c = 'k';
        } else if (c == 'y') {
            c = 'i';
        }
        out += c;
    }
    return out;
}

std::string soundKey(std::string_view folded) {
    std::string out;
    for (const char c : phoneticKey(folded))
        if (out.empty() || out.back() != c)
            out += c;
    return out;
}

std::vector<std::string> typoVariants(std::string_view folded, int deletions) {
    std::vector<std::string> out = deletionVariants(phoneticKey(folded), deletions);
    const std::string sound = soundKey(folded);
    // soundKey only removes letters from the phonetic key, so equal sizes mean equal texts, and a
    // second list would add nothing.
    if (sound.size() != phoneticKey(folded).size()) {
        std::vector<std::string> more = deletionVariants(sound, deletions);
        out.insert(out.end(), more.begin(), more.end());
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return out;
}

int typoDistance(std::string_view a, std::string_view b, int limit) {
    const int phonetic = editDistance(phoneticKey(a), phoneticKey(b), limit);
    if (phonetic == 0)
        return 0;
    return std::min(
        {phonetic, editDistance(soundKey(a), soundKey(b), limit), editDistance(a, b, limit)});
}

int editDistance(std::string_view a, std::string_view b, int limit) {
    const size_t n = a.size(), m = b.size();
    if ((n > m ? n - m : m - n) > static_cast<size_t>(limit))
        return limit + 1;
    // Names are short: three rows of the table on the stack would do, but a
    // query may be long, so rows grow as needed.
    std::vector<int> before(m + 1), previous(m + 1), current(m + 1);
    for (size_t j = 0; j <= m; ++j)
        previous[j] = static_cast<int>(j);
    for (size_t i = 1; i <= n; ++i) {
        current[0] = static_cast<int>(i);
        int rowBest = current[0];
        for (size_t j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int d = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // A swap of neighbours costs one edit and is taken from two rows back: "ab" against
            // "ba" comes out 1, not 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d = std::min(d, before[j - 2] + 1);
            current[j] = d;
            rowBest = std::min(rowBest, d);
        }
        // Once every cell of a row is over the limit, limit + 1 is returned without filling the
        // remaining rows.
        if (rowBest > limit)
            return limit + 1;
        // Rotates the rows, and the old row i-2 becomes current; its stale cells are each written
        // before they are read.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return std::min(previous[m], limit + 1);
}

} // namespace terrabo::server
