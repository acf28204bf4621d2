#pragma once

#include "engine3d/AtlasFormat.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace terrabo::atlas {

struct LonLat {
    double lon = 0, lat = 0;
};

struct Polyline {
    std::vector<LonLat> points;
    atlasfile::LineKind kind = atlasfile::LineKind::Coast;
};

struct NameInput {
    std::string text;
    double lat = 0, lon = 0;
    std::uint32_t importance = 0;
    atlasfile::NameKind kind{};
    std::uint8_t flags = 0;
};

// The outlines of a world-atlas topology's "countries": an arc that two
// countries share is a border, one that only one has is a coast. The cuts
// along the 180th meridian and round the south pole are left out. Nothing
// when the topology is not as expected.
std::optional<std::vector<Polyline>> topologyLines(const nlohmann::json& topology);

// The atlas file from the lines of each scale (coarse to fine) and the names.
std::vector<char>
buildAtlas(const std::array<std::vector<Polyline>, atlasfile::kSourceCount>& sources,
           std::vector<NameInput> names);

} // namespace terrabo::atlas
