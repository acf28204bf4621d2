/*
 * Handles the generic words of geographic names, on both sides of a search. Names are split into
 * words and folded with foldText; the folded words are concatenated and compared with two tables,
 * one for words that lead a name and one for words that trail it, and findGeneric picks the
 * longest phrase of up to three words. nameVariants uses the match to list extra spellings a place
 * can be indexed under, and withoutGenericWord uses it to turn a query into the bare name plus the
 * kinds it allows. Both reject any remainder that meaningful finds too short or too vague.
 * looseKey and namesAirport split more finely, with foldedParts, and compare single folded parts.
 */
#include "server/FeatureNames.h"

#include "server/TextFold.h"

#include <algorithm>
#include <array>

namespace terrabo::server {
namespace {

// Each mask is the set of place kinds a generic word may name. A match whose mask lacks the
// place's own kind is ignored by nameVariants, so "Lake" is stripped only from lakes and
// reservoirs.
constexpr KindMask kLakes = kindBit(PlaceKind::Lake) | kindBit(PlaceKind::Reservoir);
constexpr KindMask kMountains =
    kindBit(PlaceKind::Peak) | kindBit(PlaceKind::Volcano) | kindBit(PlaceKind::Range);
constexpr KindMask kIslands = kindBit(PlaceKind::Island) | kindBit(PlaceKind::Archipelago);
constexpr KindMask kWaters = kindBit(PlaceKind::Sea) | kindBit(PlaceKind::Ocean) |
                             kindBit(PlaceKind::Gulf) | kindBit(PlaceKind::Bay) |
                             kindBit(PlaceKind::Strait);

// A multi-word phrase is stored as one string with no blanks ("isleof", "nationalpark"), because
// foldedWords concatenates the folded words it compares against these entries.
struct Generic {
    std::string_view folded; // the word or words, folded
    KindMask kinds;
    std::string_view longForm; // what an abbreviation stands for, or empty
};

// Words before the proper name.
constexpr Generic kLeading[] = {
    {"lake", kLakes, ""},
    {"lago", kLakes, ""},
    {"lac", kLakes, ""},
    {"loch", kLakes, ""},
    {"lough", kLakes, ""},
    {"laguna", kLakes, ""},
    {"ozero", kLakes, ""},
    {"mount", kMountains, ""},
    {"mt", kMountains, "Mount"},
    {"monte", kMountains, ""},
    {"mont", kMountains, ""},
    {"gora", kMountains, ""},
    {"pico", kMountains, ""},
    {"cerro", kMountains, ""},
    {"volcan", kMountains, ""},
    {"volcano", kMountains, ""},
    {"gunung", kMountains, ""},
    {"jabal", kMountains, ""},
    {"jebel", kMountains, ""},
    {"isla", kIslands, ""},
    {"ile", kIslands, ""},
    {"isle", kIslands, ""},
    {"isleof", kIslands, ""},
    {"island", kIslands, ""},
    {"ilha", kIslands, ""},
    {"pulau", kIslands, ""},
    {"rio", kindBit(PlaceKind::River), ""},
    {"river", kindBit(PlaceKind::River), ""},
    {"departementde", kindBit(PlaceKind::Region), ""},
    {"departementdela", kindBit(PlaceKind::Region), ""},
    {"departementdel", kindBit(PlaceKind::Region), ""},
    {"departementdu", kindBit(PlaceKind::Region), ""},
    {"departementdes", kindBit(PlaceKind::Region), ""},
    {"departamentode", kindBit(PlaceKind::Region), ""},
    {"departamentodel", kindBit(PlaceKind::Region), ""},
    {"provinciade", kindBit(PlaceKind::Region), ""},
    {"provinciadi", kindBit(PlaceKind::Region), ""},
    {"provinciadel", kindBit(PlaceKind::Region), ""},
    {"provincede", kindBit(PlaceKind::Region), ""},
    {"provinceof", kindBit(PlaceKind::Region), ""},
    {"estadode", kindBit(PlaceKind::Region), ""},
    {"stateof", kindBit(PlaceKind::Region), ""},
    {"regionde", kindBit(PlaceKind::Region), ""},
    {"cityof", kindBit(PlaceKind::Region), ""},
    {"countyof", kindBit(PlaceKind::Region), ""},
    {"landkreis", kindBit(PlaceKind::Region), ""},
};

// Words after it.
constexpr Generic kTrailing[] = {
    {"lake", kLakes, ""},
    {"reservoir", kLakes, ""},
    {"res", kLakes, "Reservoir"},
    {"sea", kWaters, ""},
    {"ocean", kWaters, ""},
    {"gulf", kWaters, ""},
    {"bay", kWaters, ""},
    {"strait", kWaters, ""},
    {"channel", kWaters, ""},
    {"sound", kWaters, ""},
    {"river", kindBit(PlaceKind::River), ""},
    {"r", kindBit(PlaceKind::River), "River"},
    {"mountains", kMountains, ""},
    {"mountain", kMountains, ""},
    {"mts", kMountains, "Mountains"},
    {"range", kMountains, ""},
    {"ranges", kMountains, ""},
    {"ra", kMountains, "Range"},
    {"hills", kMountains, ""},
    {"highlands", kMountains, ""},
    {"peak", kMountains, ""},
    {"volcano", kMountains, ""},
    {"massif", kMountains, ""},
    {"desert", kindBit(PlaceKind::Desert), ""},
    {"island", kIslands, ""},
    {"islands", kIslands, ""},
    {"isles", kIslands, ""},
    {"i", kIslands, "Island"},
    {"is", kIslands, "Islands"},
    {"plateau", kindBit(PlaceKind::Plateau), ""},
    {"peninsula", kindBit(PlaceKind::Peninsula), ""},
    {"pen", kindBit(PlaceKind::Peninsula), "Peninsula"},
    {"basin", kindBit(PlaceKind::Basin), ""},
    {"delta", kindBit(PlaceKind::Delta), ""},
    {"valley", kindBit(PlaceKind::Valley), ""},
    {"plain", kindBit(PlaceKind::Plain), ""},
    {"plains", kindBit(PlaceKind::Plain), ""},
    {"nationalpark", kindBit(PlaceKind::Park), ""},
    {"np", kindBit(PlaceKind::Park), "National Park"},
    {"park", kindBit(PlaceKind::Park), ""},
    {"internationalairport", kindBit(PlaceKind::Airport), ""},
    {"intlairport", kindBit(PlaceKind::Airport), ""},
    {"regionalairport", kindBit(PlaceKind::Airport), ""},
    {"airport", kindBit(PlaceKind::Airport), ""},
    {"airfield", kindBit(PlaceKind::Airport), ""},
    {"armyairfield", kindBit(PlaceKind::Airport), ""},
    {"airbase", kindBit(PlaceKind::Airport), ""},
    {"airforcebase", kindBit(PlaceKind::Airport), ""},
    {"afb", kindBit(PlaceKind::Airport), "Air Force Base"},
    {"county", kindBit(PlaceKind::Region), ""},
    {"parish", kindBit(PlaceKind::Region), ""},
    {"province", kindBit(PlaceKind::Region), ""},
    {"region", kindBit(PlaceKind::Region), ""},
    {"department", kindBit(PlaceKind::Region), ""},
    {"district", kindBit(PlaceKind::Region), ""},
    {"state", kindBit(PlaceKind::Region), ""},
    {"oblast", kindBit(PlaceKind::Region), ""},
    {"prefecture", kindBit(PlaceKind::Region), ""},
    {"governorate", kindBit(PlaceKind::Region), ""},
    {"municipality", kindBit(PlaceKind::Region), ""},
    {"voivodeship", kindBit(PlaceKind::Region), ""},
    {"krai", kindBit(PlaceKind::Region), ""},
};

// What is left must still name the feature on its own: "Red" of "Red Sea"
// or "North" of "North Sea" does not.
constexpr std::array<std::string_view, 40> kTooVague = {
    "red",    "black",   "white",  "yellow", "green",    "blue",     "dead",    "north",
    "south",  "east",    "west",   "great",  "little",   "big",      "upper",   "lower",
    "grand",  "central", "inner",  "outer",  "new",      "old",      "salt",    "long",
    "high",   "san",     "santa",  "saint",  "northern", "southern", "eastern", "western",
    "middle", "first",   "second", "the",    "lake",     "mount",    "golden",  "silver",
};

// A remainder may not begin with one of these words. For "Lake of the Woods", "lake" matches and
// leaves "of the Woods", which is rejected because it starts with "of".
constexpr std::array<std::string_view, 9> kJoiningWords = {"of", "the", "de", "del", "di",
                                                           "du", "la",  "le", "des"};

// A linear search; the lists hold at most 40 entries.
template <typename T, size_t N> bool contains(const std::array<T, N>& list, std::string_view s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Splits only at blanks and tabs, and collapses runs of them, so punctuation stays attached ("St."
// remains one word). Blank or empty text gives no words.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(text.substr(start, i - start));
    }
    return out;
}

// A word that foldText cannot fold contributes nothing, and the words are joined with no
// separator.
std::string foldedWords(const std::vector<std::string_view>& w, size_t begin, size_t end) {
    std::string out;
    for (size_t i = begin; i < end; ++i)
        out += foldText(w[i]).value_or("");
    return out;
}

// Rebuilds the original spelling of words [begin, end) with single blanks, dropping any tabs or
// repeated blanks.
std::string joined(const std::vector<std::string_view>& w, size_t begin, size_t end) {
    std::string out;
    for (size_t i = begin; i < end; ++i) {
        if (!out.empty())
            out += ' ';
        out += w[i];
    }
    return out;
}

// The range [begin, end) must fold to at least 4 bytes, must not be one of the vague words, and
// must not start with a joining word. An empty or inverted range is never meaningful. For "North
// Sea" the remainder "north" is long enough but vague; for "Red Sea", "red" is too short.
bool meaningful(const std::vector<std::string_view>& w, size_t begin, size_t end) {
    if (begin >= end)
        return false;
    const std::string rest = foldedWords(w, begin, end);
    const std::string first = foldText(w[begin]).value_or("");
    return rest.size() >= 4 && !contains(kTooVague, rest) && !contains(kJoiningWords, first);
}

// The longest generic phrase of up to three words at the start (leading) or
// the end of `w`, and how many words it takes.
template <size_t N>
const Generic* findGeneric(const Generic (&table)[N], const std::vector<std::string_view>& w,
                           bool leading, size_t& taken) {
    // n starts at no more than w.size() - 1, so at least one word always remains beside the
    // phrase. Callers pass two words or more. Longer phrases are tried first, so "Isle of Wight"
    // takes "isleof" (two words) rather than "isle" alone.
    for (size_t n = std::min<size_t>(3, w.size() - 1); n >= 1; --n) {
        const std::string phrase =
            leading ? foldedWords(w, 0, n) : foldedWords(w, w.size() - n, w.size());
        for (const Generic& g : table)
            if (g.folded == phrase) {
                taken = n;
                return &g;
            }
    }
    return nullptr;
}

// Words split at blanks, hyphens, dashes, slashes and full stops, folded.
std::vector<std::string> foldedParts(std::string_view text) {
    std::vector<std::string> out;
    std::string word;
    const auto flush = [&] {
        if (auto f = foldText(word); f && !f->empty())
            out.push_back(std::move(*f));
        word.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // U+2013 and U+2014, the en and em dash.
        const bool dash = c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                          (text[i + 2] == '\x93' || text[i + 2] == '\x94');
        if (c == ' ' || c == '\t' || c == '-' || c == '/' || c == '.' || c == ',' || dash) {
            flush();
            if (dash)
                i += 2;
        } else {
            word += c;
        }
    }
    flush();
    return out;
}

// A folded word and the form looseKey writes in its place. Full forms map as well ("santa" and
// "sainte"), so the short spelling and the long one give the same key.
struct Abbreviation {
    std::string_view word;
    std::string_view loose;
};

constexpr Abbreviation kAbbreviations[] = {
    {"st", "saint"}, {"ste", "saint"}, {"sainte", "saint"}, {"sankt", "saint"},
    {"sta", "san"},  {"santa", "san"}, {"sto", "san"},      {"santo", "san"},
    {"mt", "mount"}, {"ft", "fort"},   {"pt", "port"},
};

// Joining words, left out inside a name (never its first or last word).
constexpr std::array<std::string_view, 33> kParticles = {
    "de", "del", "della", "dei", "di",   "da", "do", "dos", "das", "du",   "des",
    "la", "le",  "les",   "los", "las",  "el", "en", "sur", "ss",  "sous", "am",
    "an", "im",  "der",   "den", "upon", "on", "of", "the", "y",   "et",   "aux",
};

// Compared against one to three consecutive folded parts, joined with no separator, so "Air Field"
// matches "airfield" as well as "Airfield" does.
constexpr std::string_view kAirportWords[] = {
    "airport",    "airfield", "airbase",   "aerodrome",  "airstrip", "aeroporto",
    "aeropuerto", "aeroport", "flughafen", "airstation", "heliport", "afb",
};

} // namespace

// Example: "Saint-Germain-en-Laye" splits into saint, germain, en, laye. "en" is a particle that
// is neither first nor last, so it is skipped, giving "saintgermainlaye". "St Germain Laye" gives
// the same key because "st" maps to "saint". Empty text gives an empty key.
std::string looseKey(std::string_view text) {
    const std::vector<std::string> parts = foldedParts(text);
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& w = parts[i];
        // A particle at either end is kept, so a name that is only a particle, or that begins with
        // "La" or "El", still yields a key.
        if (i > 0 && i + 1 < parts.size() && contains(kParticles, w))
            continue;
        std::string_view word = w;
        for (const Abbreviation& a : kAbbreviations)
            if (a.word == w)
                word = a.loose;
        out += word;
    }
    return out;
}

// Every run of up to three parts starting at each part is tried.
bool namesAirport(std::string_view text) {
    const std::vector<std::string> parts = foldedParts(text);
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        joined = parts[i];
        for (size_t j = i; j < parts.size() && j < i + 3; ++j) {
            if (j > i)
                joined += parts[j];
            for (const std::string_view word : kAirportWords)
                if (joined == word)
                    return true;
            // "base" counts only right after "air" or "force", so "Air Force Base" matches on its
            // last part, while "Naval Base" does not.
            if (joined == "base" && i > 0 && (parts[i - 1] == "air" || parts[i - 1] == "force"))
                return true;
        }
    }
    return false;
}

// Variants are produced in a fixed order: the written-out leading abbreviation, the Mont and Monte
// forms, the written-out trailing abbreviation, the name with its generic words stripped, then the
// Saint form. A one-word name has none. For a peak named "Mt Everest" this gives "Mount Everest",
// "Mont Everest", "Monte Everest" and "Everest".
std::vector<std::string> nameVariants(std::string_view name, PlaceKind kind) {
    std::vector<std::string> out;
    const std::vector<std::string_view> w = words(name);
    if (w.size() < 2)
        return out;
    const KindMask bit = kindBit(kind);
    size_t lead = 0, trail = 0;
    const Generic* leading = findGeneric(kLeading, w, true, lead);
    const Generic* trailing = findGeneric(kTrailing, w, false, trail);
    // A generic word only counts for the kinds in its mask, so "Sea" is not stripped from a place
    // of kind River.
    if (leading && !(leading->kinds & bit))
        leading = nullptr;
    if (trailing && !(trailing->kinds & bit))
        trailing = nullptr;
    if (leading && !leading->longForm.empty())
        out.push_back(std::string(leading->longForm) + " " + joined(w, lead, w.size()));
    // "Mt." stands for Mont and Monte as well: "Mont Blanc" is "Mt. Blanc".
    if (leading && leading->folded == "mt")
        for (const char* form : {"Mont ", "Monte "})
            out.push_back(form + joined(w, lead, w.size()));
    if (trailing && !trailing->longForm.empty())
        out.push_back(joined(w, 0, w.size() - trail) + " " + std::string(trailing->longForm));
    // Both generic words are removed at once when both match. If they meet or overlap, the range
    // is empty and meaningful rejects it.
    const size_t begin = leading ? lead : 0;
    const size_t end = trailing ? w.size() - trail : w.size();
    if ((leading || trailing) && meaningful(w, begin, end))
        out.push_back(joined(w, begin, end));
    // "Lake Saint Clair" for "Lake St. Clair".
    for (size_t i = 0; i < w.size(); ++i)
        if (w[i] == "St." || w[i] == "St") {
            std::string v = joined(w, 0, i);
            v += (v.empty() ? "" : " ") + std::string("Saint");
            if (i + 1 < w.size())
                v += " " + joined(w, i + 1, w.size());
            out.push_back(std::move(v));
            break;
        }
    return out;
}

// The leading table is tried first. A leading match whose remainder is not meaningful falls
// through to the trailing table. The kinds come from the table entry, not from any place. The
// remainder is folded with no blanks, so "Lake Titicaca" gives {"titicaca", lake and reservoir
// kinds}.
std::optional<GenericQuery> withoutGenericWord(std::string_view text) {
    const std::vector<std::string_view> w = words(text);
    if (w.size() < 2)
        return std::nullopt;
    size_t lead = 0, trail = 0;
    if (const Generic* g = findGeneric(kLeading, w, true, lead); g && meaningful(w, lead, w.size()))
        return GenericQuery{foldedWords(w, lead, w.size()), g->kinds};
    if (const Generic* g = findGeneric(kTrailing, w, false, trail);
        g && meaningful(w, 0, w.size() - trail))
        return GenericQuery{foldedWords(w, 0, w.size() - trail), g->kinds};
    return std::nullopt;
}

} // namespace terrabo::server
