#pragma once

#include "base/Vec.h"
#include "engine3d/AtlasFormat.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace terrabo {

// The atlas file, read and checked: every count, offset and kind is checked
// before anything is trusted, so a damaged file gives nothing, never a crash.
class AtlasData {
  public:
    static std::optional<AtlasData> fromBytes(std::vector<char> bytes, std::string* error);
    static std::optional<AtlasData> load(const std::string& path, std::string* error);
    // Names point into the bytes: moved, never copied.
    AtlasData(AtlasData&&) = default;
    AtlasData& operator=(AtlasData&&) = default;
    AtlasData(const AtlasData&) = delete;
    AtlasData& operator=(const AtlasData&) = delete;

    struct Name {
        float lat = 0, lon = 0;
        std::uint32_t importance = 0;
        std::string_view text;
        atlasfile::NameKind kind{};
        std::uint8_t flags = 0;
    };

    std::size_t levelCount() const { return levels_.size(); }
    std::span<const atlasfile::ChunkRecord> chunks(std::size_t level) const;
    std::span<const atlasfile::RunRecord> runs(const atlasfile::ChunkRecord& chunk) const;
    // The point's unit vector in the globe model's frame.
    Vec3 point(std::uint32_t index) const;
    const std::vector<Name>& names() const { return names_; }

  private:
    AtlasData() = default;
    bool parse(std::string* error);

    std::vector<char> bytes_;
    std::vector<atlasfile::LevelRecord> levels_;
    std::vector<atlasfile::ChunkRecord> chunks_;
    std::vector<atlasfile::RunRecord> runs_;
    std::size_t pointsAt_ = 0;
    std::uint32_t pointCount_ = 0;
    std::vector<Name> names_;
};

// Where a latitude and longitude lie on the unit globe of the model.
Vec3 globePoint(float latDegrees, float lonDegrees);

} // namespace terrabo
