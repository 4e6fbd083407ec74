// The one program that stands in for the fixed-function pipeline the game uses.
#include <algorithm>
#include <cstdio>

#include "platform/desktop/gl_device.h"

namespace gl {
namespace {

// Per-vertex lighting in view space: ambient = material ambient x (global ambient + lights'
// ambient); diffuse = sum of light diffuse x material diffuse x max(N.L, 0); specular (when on)
// = sum of light specular x material specular x (N.H)^power where N.L > 0, H towards a local
// viewer; emissive added. Colours above 1 are kept until the lit diffuse and specular colours
// are clamped. Depth 0..1 becomes OpenGL's -w..w.
//
// The program is built in variants (FixedVariant) that differ only in what they hand from vertex
// to fragment: a software rasteriser sets up and interpolates every varying of every triangle on
// one thread, so a draw that needs fewer of them is drawn faster. TEXTURED: the texture
// coordinates and the texture stage. SPECULAR 1: the specular colour as a varying of its own,
// added after the texture stage; 0: none (only for draws whose specular colour is 0); 2: added
// to the diffuse colour at the vertices (only for draws without a texture, where the sum is the
// same, interpolated once instead of twice). LIGHTS: how many of the light uniforms' places hold
// a lit light (they come first); a software rasteriser works through a light that is off under a
// mask as if it were on.
const char* const kVertexSource = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aUv;

uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform bool uPretransformed;
uniform bool uLighting;
uniform bool uHasColour;
uniform bool uNormalize;
uniform bool uSpecular;
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatSpecular;
uniform vec4 uMatEmissive;
uniform float uMatPower;
uniform vec3 uGlobalAmbient;
uniform bool uLightOn[2];
uniform vec3 uLightToward[2];
uniform vec3 uLightDiffuse[2];
uniform vec3 uLightSpecular[2];
uniform vec3 uLightAmbient[2];

out vec4 vDiffuse;
#if SPECULAR == 1
out vec3 vSpecular;
#endif
#if TEXTURED
out vec2 vUv;
#endif

// Places the vertex and gives its diffuse and specular colours.
void Shade(out vec4 diffuseOut, out vec3 specularOut) {
  specularOut = vec3(0.0);
  vec4 unlit = uHasColour ? aColour : vec4(1.0);
  if (uPretransformed) {
    gl_Position = aPosition;
    diffuseOut = unlit;
    return;
  }
  vec4 pv = uWorldView * vec4(aPosition.xyz, 1.0);
  vec4 clip = uProjection * pv;
  gl_Position = vec4(clip.xy, 2.0 * clip.z - clip.w, clip.w);
  if (!uLighting) {
    diffuseOut = unlit;
    return;
  }
  vec3 n = uNormalMatrix * aNormal;
  if (uNormalize) {
    float len = length(n);
    n = len > 0.0 ? n / len : vec3(0.0);
  }
  vec4 md = uHasColour ? aColour : uMatDiffuse;
  float vlen = length(pv.xyz);
  vec3 toViewer = vlen > 0.0 ? -pv.xyz / vlen : vec3(0.0, 0.0, -1.0);
  vec3 ambient = uGlobalAmbient;
  vec3 diffuse = vec3(0.0);
  vec3 specular = vec3(0.0);
  for (int i = 0; i < LIGHTS; ++i) {
    if (!uLightOn[i]) continue;
    ambient += uLightAmbient[i];
    float ndl = dot(n, uLightToward[i]);
    if (ndl <= 0.0) continue;
    diffuse += uLightDiffuse[i] * ndl;
    if (uSpecular) {
      vec3 h = uLightToward[i] + toViewer;
      float hl = length(h);
      float ndh = hl > 0.0 ? max(dot(n, h / hl), 0.0) : 0.0;
      float term = uMatPower > 0.0 ? (ndh > 0.0 ? pow(ndh, uMatPower) : 0.0) : 1.0;
      specular += uLightSpecular[i] * term;
    }
  }
  vec3 colour = uMatEmissive.rgb + uMatAmbient.rgb * ambient + md.rgb * diffuse;
  diffuseOut = vec4(clamp(colour, 0.0, 1.0), clamp(md.a, 0.0, 1.0));
  if (uSpecular) specularOut = clamp(uMatSpecular.rgb * specular, 0.0, 1.0);
}

void main() {
  vec4 diffuse;
  vec3 specular;
  Shade(diffuse, specular);
#if TEXTURED
  vUv = aUv;
#endif
#if SPECULAR == 1
  vSpecular = specular;
#endif
#if SPECULAR == 2
  diffuse.rgb += specular;
#endif
  vDiffuse = diffuse;
}
)";

// Texture stage 0: colour = texture x diffuse; alpha = texture alpha (or texture x diffuse alpha
// for the sprite and the font); without a texture the diffuse colour and alpha. The specular
// colour is added after the texture stage. Alpha test against a reference of 0. The texture is
// fetched once whatever its mode: a software rasteriser runs both sides of a branch under a mask,
// so a fetch in each would be paid twice.
const char* const kFragmentSource = R"(
in vec4 vDiffuse;
#if SPECULAR == 1
in vec3 vSpecular;
#endif
#if TEXTURED
in vec2 vUv;
uniform int uTexMode;
uniform bool uTexAlphaModulate;
uniform sampler2D uTexture;
#endif
uniform int uAlphaFunc;
out vec4 fragColour;

void main() {
  vec4 c = vDiffuse;
#if TEXTURED
  if (uTexMode != 0) {
    vec4 t = texture(uTexture, vUv);
    if (uTexMode == 1) {
      c.rgb *= t.rgb;
      c.a = uTexAlphaModulate ? c.a * t.a : t.a;
    } else {
      c.a *= t.r;
    }
  }
#endif
#if SPECULAR == 1
  c.rgb += vSpecular;
#endif
  c.rgb = min(c.rgb, vec3(1.0));
  // Compare functions as the device numbers them; the reference is 0, alpha counts in 1/255.
  bool zero = c.a * 255.0 < 0.5;
  if (uAlphaFunc == 1 || uAlphaFunc == 2) discard;
  if ((uAlphaFunc == 3 || uAlphaFunc == 4) && !zero) discard;
  if ((uAlphaFunc == 5 || uAlphaFunc == 6) && zero) discard;
  fragColour = c;
}
)";

const char* const kVersion = "#version 330 core\n";

// The version line and the variant's switches go before the source.
GLuint Compile(GLenum type, const char* source, const char* prelude) {
  GLuint s = glCreateShader(type);
  const char* parts[2] = {prelude, source};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = "";
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "Cinder Hollow: shader does not compile: %s\n", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The half-resolution layer's two passes draw one triangle over the whole target, without
// vertex data.
const char* const kWholeTargetSource = R"(
void main() {
  gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1), 0.0, 1.0);
}
)";

// The frame's depth reduced to the layer: each layer pixel takes the farthest of the frame's
// pixels under it (two by two; the two under its quarter and three-quarter points when a side
// of the frame is odd), and the layer's colour starts at nothing.
const char* const kDepthReduceSource = R"(
uniform sampler2D uDepth;
uniform vec2 uScale;
out vec4 fragColour;

void main() {
  ivec2 last = textureSize(uDepth, 0) - 1;
  vec2 p = floor(gl_FragCoord.xy);
  ivec2 a = min(ivec2((p + 0.25) * uScale), last);
  ivec2 b = min(ivec2((p + 0.75) * uScale), last);
  float d = max(max(texelFetch(uDepth, a, 0).r, texelFetch(uDepth, ivec2(b.x, a.y), 0).r),
                max(texelFetch(uDepth, ivec2(a.x, b.y), 0).r, texelFetch(uDepth, b, 0).r));
  gl_FragDepth = d;
  fragColour = vec4(0.0);
}
)";

// The same at a quarter of the frame's width and height: the farthest of the four by four frame
// pixels under each layer pixel (those inside the frame where a side is not a multiple of four).
const char* const kDepthReduceQuarterSource = R"(
uniform sampler2D uDepth;
out vec4 fragColour;

void main() {
  ivec2 last = textureSize(uDepth, 0) - 1;
  ivec2 p = ivec2(gl_FragCoord.xy) * 4;
  float d = 0.0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) d = max(d, texelFetch(uDepth, min(p + ivec2(x, y), last), 0).r);
  gl_FragDepth = d;
  fragColour = vec4(0.0);
}
)";

// The layer over the frame, filtered: its colour is already multiplied by its coverage, which is
// 1 - the product of (1 - alpha) of what it holds.
const char* const kLayerCompositeSource = R"(
uniform sampler2D uLayer;
uniform vec2 uInvSize;
out vec4 fragColour;

void main() {
  fragColour = texture(uLayer, gl_FragCoord.xy * uInvSize);
}
)";

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource,
                    const char* prelude = kVersion) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, prelude);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, prelude);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = "";
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    std::fprintf(stderr, "Cinder Hollow: shader does not link: %s\n", log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace

GLuint BuildFixedFunctionProgram(FixedVariant variant) {
  const int specular = variant.outputs == kFull ? 1 : variant.outputs == kColourOnly ? 2 : 0;
  char prelude[128];
  std::snprintf(prelude, sizeof prelude,
                "#version 330 core\n#define TEXTURED %d\n#define SPECULAR %d\n#define LIGHTS %d\n",
                variant.outputs == kColourOnly ? 0 : 1, specular,
                std::clamp(variant.lights, 0, kMaxLights));
  return BuildProgram(kVertexSource, kFragmentSource, prelude);
}

GLuint BuildDepthReduceProgram() {
  return BuildProgram(kWholeTargetSource, kDepthReduceSource);
}

GLuint BuildDepthReduceQuarterProgram() {
  return BuildProgram(kWholeTargetSource, kDepthReduceQuarterSource);
}

GLuint BuildLayerCompositeProgram() {
  return BuildProgram(kWholeTargetSource, kLayerCompositeSource);
}

}  // namespace gl
