#pragma once

#include <string>
#include <string_view>
#include <vector>

// The names an airport is found by besides those it is given.
namespace terrabo::gazetteer {

// Three or four capitals and digits: an IATA, ICAO or local code.
bool isCode(std::string_view s);

// "London Stansted Airport" is "Stansted Airport" too, "Leonardo da
// Vinci–Fiumicino Airport" "Fiumicino Airport": the name from each later word.
std::vector<std::string> laterAirportNames(const std::string& name);

} // namespace terrabo::gazetteer
