/*
 * Derives extra search names for an airport from the words of its given name, and recognises short
 * airport codes. laterAirportNames splits a name into words. For each inner "Airport" it emits the
 * words after it plus "Airport". It then strips the trailing airfield words and emits each later
 * run of the remaining words, both with that tail and with plain "Airport".
 */
#include "tools/gazetteer/AirportNames.h"

#include "tools/gazetteer/TextFields.h"

#include <algorithm>
#include <set>

namespace terrabo::gazetteer {
namespace {

// Words that say what an airfield is, at the end of its name.
bool airfieldWord(const std::string& folded) {
    // Each word is folded before it is compared against this set.
    static const std::set<std::string> words = {
        "airport",   "international", "intl",     "regional", "municipal", "air",
        "base",      "force",         "airfield", "army",     "field",     "airbase",
        "aerodrome", "station",       "naval",    "airstrip", "county",    "domestic",
    };
    return words.count(folded) > 0;
}

} // namespace

bool isCode(std::string_view s) {
    return s.size() >= 3 && s.size() <= 4 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

std::vector<std::string> laterAirportNames(const std::string& name) {
    std::vector<std::string> words;
    std::string word;
    // The loop runs one past the end so that the last word is flushed. The UTF-8 en and em dashes
    // split words as a hyphen does, and i skips their two continuation bytes.
    for (size_t i = 0; i <= name.size(); ++i) {
        const bool dash = i + 2 < name.size() && name[i] == '\xE2' && name[i + 1] == '\x80' &&
                          (name[i + 2] == '\x93' || name[i + 2] == '\x94');
        if (i == name.size() || name[i] == ' ' || name[i] == '-' || name[i] == '/' || dash) {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
            if (dash)
                i += 2;
        } else {
            word += name[i];
        }
    }
    // Starting at 1 and stopping before the last word means an "Airport" that is the first or last
    // word adds nothing.
    std::vector<std::string> out;
    // "Amsterdam Airport Schiphol" is "Schiphol Airport" too.
    for (size_t i = 1; i + 1 < words.size(); ++i)
        if (folded(words[i]) == "airport") {
            std::string rest;
            for (size_t j = i + 1; j < words.size(); ++j)
                rest += words[j] + " ";
            out.push_back(rest + "Airport");
        }
    size_t core = words.size();
    while (core > 0 && airfieldWord(folded(words[core - 1])))
        --core;
    // A name with no trailing airfield word has no part to shorten, so only the inner-"Airport"
    // names are returned.
    if (core == words.size())
        return out;
    std::string tail;
    for (size_t i = core; i < words.size(); ++i)
        tail += " " + words[i];
    // With "London Stansted Airport", core is 2 and the tail is " Airport", so from=1 gives
    // "Stansted Airport". With "Leonardo da Vinci Fiumicino Airport", the run "da Vinci Fiumicino"
    // is skipped, and the runs that follow give "Vinci Fiumicino Airport" and "Fiumicino Airport".
    for (size_t from = 1; from < core; ++from) {
        std::string rest;
        for (size_t i = from; i < core; ++i)
            rest += (rest.empty() ? "" : " ") + words[i];
        if (folded(rest).size() < 4 || folded(words[from]) == "de" || folded(words[from]) == "da")
            continue;
        out.push_back(rest + tail);
        // A longer tail, such as " International Airport", yields both "Stansted International
        // Airport" and "Stansted Airport".
        if (tail != " Airport")
            out.push_back(rest + " Airport");
    }
    return out;
}

} // namespace terrabo::gazetteer
