/*
 * Builds the country entries of the index. readCountryNames gathers names for each alpha-2 code
 * from the .json files of a folder. The file with stem "en" supplies the English names and the
 * other files supply the rest. addCountries walks the country list and takes each country's code,
 * name, centre, area and box. It builds names in rank order from the list's own names, the
 * gathered names, native names and translations, then hands each country to the writer.
 */
#include "tools/gazetteer/Countries.h"

#include "tools/gazetteer/DataFiles.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace terrabo::gazetteer {

using server::BoundingBox;

namespace {

// Adds the common and then the official name, skipping empty ones; a null pair adds nothing.
void addNamePair(std::vector<std::string>& names, const Json* pair) {
    if (!pair)
        return;
    for (const char* field : {"common", "official"})
        if (const std::string n = gazetteer::textAt(*pair, field); !n.empty())
            names.push_back(n);
}

} // namespace

std::map<std::string, CountryNames> readCountryNames(const std::string& folder) {
    std::map<std::string, CountryNames> out;
    std::vector<std::filesystem::path> files;
    // With ec, a missing or unreadable folder gives an empty map instead of throwing.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    // Sorting makes the names from several files append in the same order on every build.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const auto text = readFile(file.string());
        const auto json = text ? gazetteer::parseJson(*text) : std::nullopt;
        const Json* countries = json ? gazetteer::member(*json, "countries") : nullptr;
        // Files that cannot be read or parsed, or that have no "countries" object, are skipped
        // silently.
        if (!countries || !countries->is_object())
            continue;
        const bool english = file.stem() == "en";
        for (const auto& [code, value] : countries->items()) {
            // operator[] creates a code's entry the first time the code is seen.
            auto& names = english ? out[code].english : out[code].others;
            if (value.is_string())
                names.push_back(value.get<std::string>());
            else if (value.is_array())
                for (const Json& v : value)
                    if (v.is_string())
                        names.push_back(v.get<std::string>());
        }
    }
    return out;
}

bool addCountries(server::IndexWriter& writer, const Json& list,
                  const std::map<std::string, CountryNames>& moreNames,
                  const std::map<std::string, BoundingBox>& boxes, size_t& count) {
    if (!list.is_array())
        return false;
    for (const Json& item : list) {
        server::CountryInput c;
        c.code = gazetteer::textAt(item, "cca2");
        const Json* name = gazetteer::member(item, "name");
        const Json* latlng = gazetteer::member(item, "latlng");
        // An entry needs a two-letter cca2, a name object and a latlng array of exactly two items.
        if (c.code.size() != 2 || !name || !latlng || !latlng->is_array() || latlng->size() != 2)
            continue;
        c.name = gazetteer::textAt(*name, "common");
        c.lat = gazetteer::numberAt(*latlng, 0);
        c.lon = gazetteer::numberAt(*latlng, 1);
        // The area is kept only when positive, truncated to whole square kilometres.
        if (const Json* area = gazetteer::member(item, "area");
            area && area->is_number() && area->get<double>() > 0)
            c.areaKm2 = static_cast<uint32_t>(area->get<double>());
        // Boxes are looked up by the numeric code ccn3.
        if (const auto box = boxes.find(gazetteer::textAt(item, "ccn3")); box != boxes.end())
            c.box = box->second;
        // The order is the rank: a country's own names come before its names
        // in other languages, which may be another country's ("Guyana" is
        // French Guiana in some).
        addNamePair(c.names, name);
        const auto more = moreNames.find(c.code);
        // The first English name goes right after the list's common and official names, ahead of
        // the alt spellings.
        if (more != moreNames.end() && !more->second.english.empty())
            c.names.push_back(more->second.english.front());
        // An alt spelling equal to the alpha-2 code counts as a code, not a name.
        if (const Json* spellings = gazetteer::member(item, "altSpellings");
            spellings && spellings->is_array())
            for (const Json& s : *spellings)
                if (s.is_string())
                    (s.get<std::string>() == c.code ? c.codes : c.names)
                        .push_back(s.get<std::string>());
        if (more != moreNames.end()) {
            // A two-letter name equal to the code is skipped. Other English names become names,
            // while other languages' names become foreign names only.
            for (const std::string& n : more->second.english)
                if (n.size() > 2 || n != c.code)
                    c.names.push_back(n);
            for (const std::string& n : more->second.others)
                if (n.size() > 2 || n != c.code)
                    c.foreignNames.push_back(n);
        }
        // Native names rank as the country's own names; translations go to foreign names only.
        if (const Json* native = gazetteer::member(*name, "native"); native && native->is_object())
            for (const auto& [language, pair] : native->items())
                addNamePair(c.names, &pair);
        if (const Json* translations = gazetteer::member(item, "translations");
            translations && translations->is_object())
            for (const auto& [language, pair] : translations->items())
                addNamePair(c.foreignNames, &pair);
        // The alpha-2 and alpha-3 codes come after any code taken from the alt spellings.
        c.codes.push_back(c.code);
        if (const std::string cca3 = gazetteer::textAt(item, "cca3"); !cca3.empty())
            c.codes.push_back(cca3);
        writer.addCountry(std::move(c));
        ++count;
    }
    return count > 0;
}

} // namespace terrabo::gazetteer
