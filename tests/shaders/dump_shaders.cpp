// Writes every program the renderer can build, for a GL ES 2.0 and a 3.0
// context, as files a shader validator takes: DIR/es2/NAME.vert and .frag,
// DIR/es3/NAME.vert and .frag.
#include "engine/render/Shaders.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

int main(int argc, char** argv) {
    namespace sh = terrabo::shaders;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (int es : {2, 3}) {
        std::vector<sh::ProgramSources> programs = {sh::spriteProgram(es), sh::unlitProgram(es),
                                                    sh::lineProgram(es), sh::batchProgram(es)};
        for (int lights = 0; lights <= sh::kMaxLights; ++lights) {
            programs.push_back(sh::litProgram(es, lights));
            programs.push_back(sh::vertexLitProgram(es, lights));
        }
        const std::filesystem::path dir = root / ("es" + std::to_string(es));
        std::filesystem::create_directories(dir);
        for (const sh::ProgramSources& p : programs) {
            std::ofstream(dir / (p.name + ".vert")) << p.vertex;
            std::ofstream(dir / (p.name + ".frag")) << p.fragment;
        }
    }
    return 0;
}
