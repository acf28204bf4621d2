#pragma once

#include <optional>
#include <string>

namespace terrabo::gazetteer {

// airport-data-js keeps OurAirports' list as a gzip'd JSON array, base64 in a
// JSON.parse('{"gzip":"..."}') of its bundle.
// Nothing when the bundle is not so.
std::optional<std::string> unpackAirports(const std::string& bundle);

} // namespace terrabo::gazetteer
