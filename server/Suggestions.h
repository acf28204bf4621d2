#pragma once

#include "server/Gazetteer.h"
#include "server/PlaceQuery.h"

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Places for a text still being typed: the start of any word of any name of
// any kind, best known first.
namespace terrabo::server {

inline constexpr size_t kDefaultSuggestions = 8;
inline constexpr size_t kMaxSuggestions = 20;

struct Suggestion {
    std::string label; // what the lookup answers this place with, and finds it by
    FoundPlace place;
};

class Suggester {
  public:
    explicit Suggester(const Gazetteer& gazetteer);

    // At most `limit` places whose names start with the text, or have a word
    // starting with it, folded as names are; from the fourth letter on, one
    // typing mistake is forgiven. Every label, looked up, answers its place.
    std::vector<Suggestion> suggest(std::string_view text, size_t limit) const;

  private:
    // Candidates (a place, or kCountryFlag and a country) best first.
    std::vector<uint64_t> rank(const std::unordered_map<uint64_t, uint64_t>& scores,
                               bool namesakes) const;

    // Place keys starting with `key`: a binary search within the keys that
    // share its first two bytes, found in a table.
    std::span<const KeyRecord> placeKeysStarting(std::string_view key) const;

    const Gazetteer& g_;
    std::vector<uint64_t> countryScores_;
    std::vector<uint32_t> firstTwo_; // 65537 positions in placeKeys()
};

// "settlement", "country", "sea", "airport"...
std::string_view suggestionKind(const FoundPlace& place);

// The JSON array the service answers.
std::string suggestionsJson(const std::vector<Suggestion>& suggestions);

} // namespace terrabo::server
