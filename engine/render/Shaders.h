#pragma once

#include <string>

namespace terrabo::shaders {

// One body per stage, written in the words both shading languages share; a
// preamble per version names the rest (GLSL ES 1.00 for GL ES 2.0 contexts,
// 3.00 for 3.0 ones): ATTRIBUTE, VARYING (out of the vertex stage, into the
// fragment stage), TEXTURE and FRAG_COLOR. Attribute locations are bound
// before linking, as 1.00 has no layout qualifiers.
enum class Stage { Vertex, Fragment };

inline constexpr const char* kVertexPreamble100 = "#version 100\n"
                                                  "#define ATTRIBUTE attribute\n"
                                                  "#define VARYING varying\n";
inline constexpr const char* kVertexPreamble300 = "#version 300 es\n"
                                                  "#define ATTRIBUTE in\n"
                                                  "#define VARYING out\n";
inline constexpr const char* kFragmentPreamble100 = "#version 100\n"
                                                    "#define VARYING varying\n"
                                                    "#define TEXTURE texture2D\n"
                                                    "#define FRAG_COLOR gl_FragColor\n";
inline constexpr const char* kFragmentPreamble300 = "#version 300 es\n"
                                                    "#define VARYING in\n"
                                                    "#define TEXTURE texture\n"
                                                    "#define FRAG_COLOR fragColor\n"
                                                    "out highp vec4 fragColor;\n";

// The full source of a stage for a context of GL ES `esMajor` (2 or 3);
// `defines` go between the preamble and the body.
inline std::string source(int esMajor, Stage stage, const char* body,
                          const std::string& defines = {}) {
    const bool v3 = esMajor >= 3;
    std::string out = stage == Stage::Vertex ? (v3 ? kVertexPreamble300 : kVertexPreamble100)
                                             : (v3 ? kFragmentPreamble300 : kFragmentPreamble100);
    return out + defines + body;
}

// Vertex attributes, at the same locations in every program.
inline constexpr const char* kAttributes[] = {"aPosition", "aNormal", "aUv"};
inline constexpr const char* kSpriteAttributes[] = {"aCorner"};

// Fragment stages ask for high precision where the GPU has it: GL ES 2.0
// makes it optional there, and the Mali-400 has none.
#define TERRABO_FRAGMENT_PRECISION                                                                 \
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"                                                          \
    "precision highp float;\n"                                                                     \
    "#else\n"                                                                                      \
    "precision mediump float;\n"                                                                   \
    "#endif\n"

// Pictures: a unit quad scaled to the content size; premultiplied texels times
// a premultiplied tint.
inline constexpr const char* kSpriteVertex = R"(
ATTRIBUTE vec2 aCorner;
uniform mat4 uMvp;
uniform vec2 uSize;
uniform vec4 uUv; // u at the left, v at the bottom, u at the right, v at the top
VARYING vec2 vUv;
void main() {
    vUv = mix(uUv.xy, uUv.zw, aCorner);
    gl_Position = uMvp * vec4(aCorner * uSize, 0.0, 1.0);
}
)";

inline constexpr const char* kSpriteFragment = R"(
precision mediump float;
VARYING vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uTint;
void main() {
    FRAG_COLOR = TEXTURE(uTexture, vUv) * uTint;
}
)";

inline constexpr int kMaxLights = 4;

// Meshes: the classic lamp model evaluated per fragment (world ambient, then
// each light's ambient, diffuse and Blinn specular parts, clamped), the
// texture modulating the lit colour. The fragment stage is built once per
// number of lights (meshFragmentFor): a loop of a fixed count unrolls, where
// one bounded by a uniform costs a software rasteriser a third of the frame
// (and GLSL ES 1.00 allows no other loop).
inline constexpr const char* kMeshVertex = R"(
ATTRIBUTE vec3 aPosition;
ATTRIBUTE vec3 aNormal;
ATTRIBUTE vec2 aUv;
uniform mat4 uModelView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
VARYING vec3 vEyePosition;
VARYING vec3 vNormal;
VARYING vec2 vUv;
void main() {
    vec4 eye = uModelView * vec4(aPosition, 1.0);
    vEyePosition = eye.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    gl_Position = uProjection * eye;
}
)";

inline constexpr const char* kMeshFragmentBody = TERRABO_FRAGMENT_PRECISION R"(
const int kMaxLights = 4;
VARYING vec3 vEyePosition;
VARYING vec3 vNormal;
VARYING vec2 vUv;
uniform vec4 uWorldAmbient;
uniform vec4 uAmbient;
uniform vec4 uDiffuse;
uniform vec4 uSpecular;
uniform float uShininess;
uniform vec4 uLightPosition[kMaxLights];
uniform vec4 uLightAmbient[kMaxLights];
uniform vec4 uLightDiffuse[kMaxLights];
uniform vec4 uLightSpecular[kMaxLights];
uniform int uTextured;
uniform sampler2D uTexture;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(-vEyePosition);
    vec3 colour = uWorldAmbient.rgb * uAmbient.rgb;
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        vec4 p = uLightPosition[i];
        vec3 l = p.w != 0.0 ? normalize(p.xyz / p.w - vEyePosition) : normalize(p.xyz);
        float lambert = dot(n, l);
        colour += uLightAmbient[i].rgb * uAmbient.rgb;
        if (lambert > 0.0) {
            colour += uLightDiffuse[i].rgb * uDiffuse.rgb * lambert;
            // A shininess of 0 is a flat highlight over the whole lit side, as the classic lamp has it.
            float facing = max(dot(n, normalize(l + toEye)), 0.0);
            float spot = uShininess > 0.0 ? pow(facing, uShininess) : 1.0;
            colour += uLightSpecular[i].rgb * uSpecular.rgb * spot;
        }
    }
    vec4 texel = uTextured != 0 ? TEXTURE(uTexture, vUv) : vec4(1.0);
    FRAG_COLOR = vec4(clamp(colour, 0.0, 1.0), uDiffuse.a) * texel;
}
)";

inline std::string meshFragmentFor(int esMajor, int lights) {
    return source(esMajor, Stage::Fragment, kMeshFragmentBody,
                  "#define LIGHT_COUNT " + std::to_string(lights) + "\n");
}

// The same lamp model evaluated per vertex, the colour interpolated between
// them: for large, finely divided meshes (the globe), where it looks the same
// and costs a software rasteriser or a small GPU far less per pixel.
inline constexpr const char* kVertexLitVertex = R"(
const int kMaxLights = 4;
ATTRIBUTE vec3 aPosition;
ATTRIBUTE vec3 aNormal;
ATTRIBUTE vec2 aUv;
uniform mat4 uModelView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uWorldAmbient;
uniform vec4 uAmbient;
uniform vec4 uDiffuse;
uniform vec4 uSpecular;
uniform float uShininess;
uniform vec4 uLightPosition[kMaxLights];
uniform vec4 uLightAmbient[kMaxLights];
uniform vec4 uLightDiffuse[kMaxLights];
uniform vec4 uLightSpecular[kMaxLights];
VARYING vec4 vColour;
VARYING vec2 vUv;
void main() {
    vec4 eye = uModelView * vec4(aPosition, 1.0);
    vec3 n = normalize(uNormalMatrix * aNormal);
    vec3 toEye = normalize(-eye.xyz);
    vec3 colour = uWorldAmbient.rgb * uAmbient.rgb;
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        vec4 p = uLightPosition[i];
        vec3 l = p.w != 0.0 ? normalize(p.xyz / p.w - eye.xyz) : normalize(p.xyz);
        float lambert = dot(n, l);
        colour += uLightAmbient[i].rgb * uAmbient.rgb;
        if (lambert > 0.0) {
            colour += uLightDiffuse[i].rgb * uDiffuse.rgb * lambert;
            float facing = max(dot(n, normalize(l + toEye)), 0.0);
            float spot = uShininess > 0.0 ? pow(facing, uShininess) : 1.0;
            colour += uLightSpecular[i].rgb * uSpecular.rgb * spot;
        }
    }
    vColour = vec4(clamp(colour, 0.0, 1.0), uDiffuse.a);
    vUv = aUv;
    gl_Position = uProjection * eye;
}
)";

inline constexpr const char* kVertexLitFragment = R"(
precision mediump float;
VARYING vec4 vColour;
VARYING vec2 vUv;
uniform int uTextured;
uniform sampler2D uTexture;
void main() {
    vec4 texel = uTextured != 0 ? TEXTURE(uTexture, vUv) : vec4(1.0);
    FRAG_COLOR = vColour * texel;
}
)";

// Meshes whose lit colour is known to clamp to white everywhere on screen: the
// texel as it is. The vertex stage computes the position exactly as the lit
// program does, so both cover the same pixels with the same depths and texels.
inline constexpr const char* kUnlitVertex = R"(
ATTRIBUTE vec3 aPosition;
ATTRIBUTE vec2 aUv;
uniform mat4 uModelView;
uniform mat4 uProjection;
VARYING vec2 vUv;
void main() {
    vec4 eye = uModelView * vec4(aPosition, 1.0);
    vUv = aUv;
    gl_Position = uProjection * eye;
}
)";

inline constexpr const char* kUnlitFragment = TERRABO_FRAGMENT_PRECISION R"(
VARYING vec2 vUv;
uniform float uAlpha;
uniform int uTextured;
uniform sampler2D uTexture;
void main() {
    vec4 texel = uTextured != 0 ? TEXTURE(uTexture, vUv) : vec4(1.0);
    FRAG_COLOR = vec4(1.0, 1.0, 1.0, uAlpha) * texel;
}
)";

// Lines on a sphere: each corner is moved off its segment by half the width
// in pixels, so the width stays the same at every zoom, with half a pixel
// more on each side for a soft edge. Lines fade out toward the rim; on the
// far side they are not drawn.
inline constexpr const char* kLineVertex = R"(
ATTRIBUTE vec4 aPosition; // this end, on the unit sphere; w: side (-1 left, 1 right)
ATTRIBUTE vec4 aNormal;   // the other end; w: kind / 8, 4 more at the second end
uniform mat4 uMvp;        // the unit sphere to clip space
uniform vec4 uEye;        // the eye in the unit sphere's frame
uniform vec2 uHalfViewport;
uniform vec4 uWidth;      // pixels, per kind
// One varying, not a colour and two more: less to set up and interpolate for
// each of the many small triangles. x: pixels from the middle of the line,
// y: half the width, z: the fade toward the rim, w: the kind.
VARYING vec4 vLine;
float facingOf(vec3 p) {
    vec3 toEye = uEye.xyz - p;
    return dot(p, toEye) * inversesqrt(dot(toEye, toEye));
}
void main() {
    vec3 a = aPosition.xyz;
    vec3 b = aNormal.xyz;
    float side = aPosition.w;
    float code = floor(aNormal.w * 8.0 + 0.5);
    // A segment goes whole by its end nearer the rim: were only the far
    // corners moved away, its near half would stretch toward them in a streak.
    float facing = min(facingOf(a), facingOf(b));
    vLine = vec4(0.0);
    if (facing < 0.08) {
        // Out of the clip volume: the far side costs no pixels.
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        return;
    }
    float second = step(3.5, code);
    float kind = code - 4.0 * second;
    vec4 clipA = uMvp * vec4(a, 1.0);
    vec4 clipB = uMvp * vec4(b, 1.0);
    vec2 d = clipB.xy / clipB.w - clipA.xy / clipA.w;
    d *= uHalfViewport;
    float len = length(d);
    d = len > 0.0001 ? d / len : vec2(1.0, 0.0);
    vec2 across = vec2(-d.y, d.x) * (1.0 - 2.0 * second);
    float width = kind < 0.5 ? uWidth.x : (kind < 1.5 ? uWidth.y : uWidth.z);
    // The soft edge reaches half a pixel past the width; pixels whose centre
    // lies beyond it are never lit, so the quad stops there.
    float reach = 0.5 * width + 0.5;
    clipA.xy += across * (side * reach) / uHalfViewport * clipA.w;
    gl_Position = clipA;
    vLine = vec4(side * reach, 0.5 * width, clamp((facing - 0.08) * 5.0, 0.0, 1.0), kind);
}
)";

inline constexpr const char* kLineFragment = R"(
precision mediump float;
uniform vec4 uColor0;     // premultiplied, per kind
uniform vec4 uColor1;
uniform vec4 uColor2;
VARYING vec4 vLine;
void main() {
    vec4 colour = vLine.w < 0.5 ? uColor0 : (vLine.w < 1.5 ? uColor1 : uColor2);
    FRAG_COLOR = colour * (vLine.z * clamp(vLine.y + 0.5 - abs(vLine.x), 0.0, 1.0));
}
)";

// Many textured quads in one draw: text from one atlas texture, each quad
// with its own premultiplied colour.
inline constexpr const char* kBatchVertex = R"(
ATTRIBUTE vec2 aPosition;
ATTRIBUTE vec4 aColor;
ATTRIBUTE vec2 aUv;
uniform mat4 uMvp;
VARYING vec2 vUv;
VARYING vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMvp * vec4(aPosition, 0.0, 1.0);
}
)";

inline constexpr const char* kBatchFragment = R"(
precision mediump float;
VARYING vec2 vUv;
VARYING vec4 vColor;
uniform sampler2D uTexture;
void main() {
    FRAG_COLOR = TEXTURE(uTexture, vUv) * vColor;
}
)";

inline constexpr const char* kBatchAttributes[] = {"aPosition", "aColor", "aUv"};

#undef TERRABO_FRAGMENT_PRECISION

// Every program the renderer builds, for one context version: name, vertex
// and fragment source. The lit mesh program comes once per light count.
struct ProgramSources {
    std::string name;
    std::string vertex;
    std::string fragment;
};

inline ProgramSources spriteProgram(int esMajor) {
    return {"sprite", source(esMajor, Stage::Vertex, kSpriteVertex),
            source(esMajor, Stage::Fragment, kSpriteFragment)};
}
inline ProgramSources unlitProgram(int esMajor) {
    return {"unlit", source(esMajor, Stage::Vertex, kUnlitVertex),
            source(esMajor, Stage::Fragment, kUnlitFragment)};
}
inline ProgramSources lineProgram(int esMajor) {
    return {"lines", source(esMajor, Stage::Vertex, kLineVertex),
            source(esMajor, Stage::Fragment, kLineFragment)};
}
inline ProgramSources batchProgram(int esMajor) {
    return {"batch", source(esMajor, Stage::Vertex, kBatchVertex),
            source(esMajor, Stage::Fragment, kBatchFragment)};
}
inline ProgramSources vertexLitProgram(int esMajor, int lights) {
    const std::string count = "#define LIGHT_COUNT " + std::to_string(lights) + "\n";
    return {"mesh-per-vertex-" + std::to_string(lights) + "-lights",
            source(esMajor, Stage::Vertex, kVertexLitVertex, count),
            source(esMajor, Stage::Fragment, kVertexLitFragment)};
}
inline ProgramSources litProgram(int esMajor, int lights) {
    return {"mesh-" + std::to_string(lights) + "-lights",
            source(esMajor, Stage::Vertex, kMeshVertex), meshFragmentFor(esMajor, lights)};
}

} // namespace terrabo::shaders
