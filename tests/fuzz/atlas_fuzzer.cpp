// Any bytes must read as an atlas file or be refused, without crashing or
// reading out of bounds; what is read must make line meshes and names safely.
#include "engine/render/LineMesh.h"
#include "engine3d/AtlasData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto atlas =
        terrabo::AtlasData::fromBytes(std::vector<char>(reinterpret_cast<const char*>(data),
                                                        reinterpret_cast<const char*>(data) + size),
                                      &error);
    if (!atlas)
        return 0;
    for (std::size_t level = 0; level < atlas->levelCount(); ++level)
        for (const auto& chunk : atlas->chunks(level)) {
            terrabo::LineMesh mesh;
            for (const auto& run : atlas->runs(chunk))
                for (std::uint32_t i = 1; i < run.pointCount; ++i)
                    mesh.addSegment(atlas->point(run.firstPoint + i - 1),
                                    atlas->point(run.firstPoint + i), run.kind);
            for (std::uint16_t index : mesh.indices)
                if (index >= mesh.vertices.size())
                    __builtin_trap();
        }
    std::size_t letters = 0;
    for (const auto& name : atlas->names())
        for (char c : name.text)
            letters += static_cast<unsigned char>(c) != 0;
    return letters == 0xFFFFFFFF ? 1 : 0;
}
