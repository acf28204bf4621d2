#pragma once

#include "server/BoundingBox.h"
#include "server/IndexWriter.h"
#include "tools/gazetteer/Json.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// The countries of world-countries, with their names in many languages from
// i18n-iso-countries.
namespace terrabo::gazetteer {

// i18n-iso-countries/langs/*.json: {"countries": {"DE": "Deutschland" or
// ["Vereinigte Staaten", "USA"]}}. English's names, and those of the others.
struct CountryNames {
    std::vector<std::string> english;
    std::vector<std::string> others;
};

// By ISO 3166 alpha-2 code; the files of `folder` in name order.
std::map<std::string, CountryNames> readCountryNames(const std::string& folder);

// `boxes` by ISO 3166 numeric code. False when the list holds no country.
bool addCountries(server::IndexWriter& writer, const Json& list,
                  const std::map<std::string, CountryNames>& moreNames,
                  const std::map<std::string, server::BoundingBox>& boxes, size_t& count);

} // namespace terrabo::gazetteer
