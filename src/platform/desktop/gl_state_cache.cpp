// The OpenGL device's states: kept as the game sets them, every change that alters a value
// flushing the pending batch first, and applied to OpenGL only when a draw needs them; the
// variants of the fixed-function program and the uniforms they are sent.
#include "platform/desktop/gl_device_internal.h"

namespace gl {

namespace {

// Codes 1 to 11 map one to one; a value outside that range, 0 included, falls back to GL_ONE, so
// the caller always has a valid factor to hand to OpenGL.
GLenum BlendFactorGl(uint32_t f) {
  switch (f) {
    case 1:
      return GL_ZERO;
    case 2:
      return GL_ONE;
    case 3:
      return GL_SRC_COLOR;
    case 4:
      return GL_ONE_MINUS_SRC_COLOR;
    case 5:
      return GL_SRC_ALPHA;
    case 6:
      return GL_ONE_MINUS_SRC_ALPHA;
    case 7:
      return GL_DST_ALPHA;
    case 8:
      return GL_ONE_MINUS_DST_ALPHA;
    case 9:
      return GL_DST_COLOR;
    case 10:
      return GL_ONE_MINUS_DST_COLOR;
    case 11:
      return GL_SRC_ALPHA_SATURATE;
    default:
      return GL_ONE;
  }
}

// Inverts and transposes the whole 4x4 matrix, of which UploadGameUniforms takes the upper-left
// 3x3 for normals. Under a scale of 2 along x that part scales a normal's x by 0.5, which keeps it
// perpendicular to the stretched surface. A matrix without an inverse is returned as it came.
Matrix Transposed3x3InverseOf(const Matrix& m) {
  Matrix inv;
  Matrix out = m;
  if (MatrixInverse(&inv, nullptr, m)) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) out.m[r][c] = inv.m[c][r];
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The game's states.

void Device::SetRenderState(RenderState state, uint32_t value) {
  int i = static_cast<int>(state);
  if (i < 0 || i >= kStates || states_[i] == value) return;
  Flush();
  states_[i] = value;
  // Ambient is the one render state sent through a stale group. The others are read from states_
  // when ApplyGameState sets up a draw, so a new state that feeds an uploaded group needs its own
  // Stale call here.
  if (state == RenderState::Ambient) Stale(kAmbientGroup);
}

uint32_t Device::GetRenderState(RenderState state) const {
  int i = static_cast<int>(state);
  return i >= 0 && i < kStates ? states_[i] : 0;
}

void Device::SetSamplerState(SamplerState state, uint32_t value) {
  int i = static_cast<int>(state);
  if (i < 0 || i >= kSamplers || sampler_[i] == value) return;
  Flush();
  sampler_[i] = value;
  // The sampler object itself is left alone until a textured game draw reaches
  // UpdateDeviceSampler, so several changes in a row cost one update.
  samplerDirty_ = true;
}

void Device::SetTexture(Texture* texture) {
  if (texture == texture_) return;
  Flush();
  texture_ = texture;
  auto* t = dynamic_cast<GlTexture*>(texture);
  textureId_ = t ? t->id() : 0;
  // Tells a texture that has no OpenGL name, such as the one CreateTexture returns for an image it
  // cannot load, from no texture at all; textureId_ is 0 in both cases.
  textureEmpty_ = texture && textureId_ == 0;
}

void Device::SetTransform(TransformKind kind, const Matrix& m) {
  int i = static_cast<int>(kind);
  // The comparison is bytewise, so 0.0 and -0.0 count as different; that costs a needless flush
  // but never loses a change.
  if (i < 0 || i > 2 || std::memcmp(&transforms_[i], &m, sizeof m) == 0) return;
  Flush();
  transforms_[i] = m;
  Stale(kind == TransformKind::Projection ? kProjectionGroup : kWorldViewGroup);
  // Light directions are uploaded already turned by the view matrix, so a new view outdates them
  // even when no light has changed.
  if (kind == TransformKind::View) Stale(kLightsGroup);
}

const Matrix& Device::GetTransform(TransformKind kind) const {
  // Unlike SetTransform, which ignores a kind out of range, this clamps it, because a reference
  // must refer to something: 7 reads the matrix at 2.
  int i = std::clamp(static_cast<int>(kind), 0, 2);
  return transforms_[i];
}

void Device::SetMaterial(const Material& material) {
  if (std::memcmp(&material, &material_, sizeof material) == 0) return;
  Flush();
  material_ = material;
  Stale(kMaterialGroup);
}

// There is no comparison with the old light here: setting an identical one still flushes and marks
// the group stale.
void Device::SetLight(int index, const Light& light) {
  if (index < 0 || index > 1) return;
  Flush();
  lights_[index] = light;
  Stale(kLightsGroup);
}

void Device::LightEnable(int index, bool enable) {
  if (index < 0 || index > 1 || lightOn_[index] == enable) return;
  Flush();
  lightOn_[index] = enable;
  // Besides the uniforms, the count from LitLights can change, and with it the program variant the
  // next draw selects.
  Stale(kLightsGroup);
}

// ---------------------------------------------------------------------------------------------
// What OpenGL is given for a draw.

void Device::UpdateDeviceSampler() {
  if (!samplerDirty_) return;
  samplerDirty_ = false;
  uint32_t minF = sampler_[static_cast<int>(SamplerState::MinFilter)];
  uint32_t magF = sampler_[static_cast<int>(SamplerState::MagFilter)];
  uint32_t mipF = sampler_[static_cast<int>(SamplerState::MipFilter)];
  // Every filter value from kFilterLinear upwards counts as linear; anisotropy is added separately
  // below.
  bool minLinear = minF >= kFilterLinear;
  GLenum minGl;
  // The mip filter decides whether the chain is used at all: with none, only the base level is
  // sampled; with point, the nearest level; otherwise two levels are mixed.
  if (mipF == kFilterNone)
    minGl = minLinear ? GL_LINEAR : GL_NEAREST;
  else if (mipF == kFilterPoint)
    minGl = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  else
    minGl = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  glSamplerParameteri(deviceSampler_, GL_TEXTURE_MIN_FILTER, minGl);
  glSamplerParameteri(deviceSampler_, GL_TEXTURE_MAG_FILTER,
                      magF >= kFilterLinear ? GL_LINEAR : GL_NEAREST);
  if (maxAnisotropy_ > 1) {
    // 1 is sent whenever the minifying filter is not anisotropic, since the sampler object would
    // otherwise keep the last higher value. With a limit of 8, a request for 16 gives 8 and a
    // request for 0 gives 1.
    float a = 1;
    if (minF == kFilterAnisotropic)
      a = std::clamp(static_cast<float>(sampler_[static_cast<int>(SamplerState::MaxAnisotropy)]),
                     1.0f, maxAnisotropy_);
    glSamplerParameterf(deviceSampler_, GL_TEXTURE_MAX_ANISOTROPY_EXT, a);
  }
}

void Device::ApplyOverlayState(const BatchKey& key) {
  Blend(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  Depth(false);
  Cull(false);
  // Unlit, but with the lit draws' count of lights, so that a frame needs fewer variants (each
  // one a program of its own for the rasteriser to compile): the shader leaves the lights alone
  // for unlit geometry.
  UseFixed(FixedVariant{key.texMode == TexMode::None ? kColourOnly : kNoSpecular, LitLights()});
  // These follow UseFixed because uniform values belong to a program. The variants are shared with
  // the game's draws, so each value that differs between the two paths is set again on both.
  SetInt(kUPretransformed, 1);
  SetInt(kULighting, 0);
  SetInt(kUHasColour, 1);
  SetInt(kUTexMode, static_cast<int>(key.texMode));
  SetInt(kUTexAlphaModulate, 1);
  SetInt(kUAlphaFunc, kCmpAlways);
  if (key.texture) BindTexture(key.texture, key.nearest ? nearestSampler_ : linearSampler_);
}

void Device::ApplyGameState(bool pretransformed, bool hasColour, bool cull, GLuint texture,
                            TexMode mode) {
  auto st = [&](RenderState s) { return states_[static_cast<int>(s)]; };
  const GLenum src = BlendFactorGl(st(RenderState::SrcBlend));
  const GLenum dst = BlendFactorGl(st(RenderState::DestBlend));
  // Worked through for coverage: with GL_ONE_MINUS_SRC_ALPHA, a source alpha of 0.5 over coverage
  // 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. With GL_ONE the alpha factors are zero and one, so additive
  // drawing leaves coverage unchanged.
  if (layer_.open) {
    // The layer's alpha is its coverage: what lies under it is kept in the share
    // 1 - coverage, the product of the factors the blend leaves it.
    Blend(true, src, dst, dst == GL_ONE ? GL_ZERO : GL_ONE, dst);
  } else {
    Blend(st(RenderState::AlphaBlendEnable) != 0, src, dst);
  }
  Depth(st(RenderState::ZEnable) != 0);
  Cull(cull);
  const bool lit = st(RenderState::Lighting) && !pretransformed;
  // A black specular material adds no highlight, so such a draw can use the variant without
  // specular even while the state is on.
  const bool specular =
      lit && st(RenderState::SpecularEnable) &&
      (material_.specular.r != 0 || material_.specular.g != 0 || material_.specular.b != 0);
  UseFixed(FixedVariant{mode == TexMode::None ? kColourOnly
                        : specular            ? kFull
                                              : kNoSpecular,
                        LitLights()});
  SetInt(kUPretransformed, pretransformed ? 1 : 0);
  SetInt(kULighting, lit ? 1 : 0);
  SetInt(kUHasColour, hasColour ? 1 : 0);
  SetInt(kUNormalize, st(RenderState::NormalizeNormals) ? 1 : 0);
  SetInt(kUSpecular, st(RenderState::SpecularEnable) ? 1 : 0);
  SetInt(kUTexMode, static_cast<int>(mode));
  SetInt(kUTexAlphaModulate, 0);
  // The core profile has no alpha test of its own, so the shader does it; a disabled test is sent
  // as a comparison that always passes.
  SetInt(kUAlphaFunc, st(RenderState::AlphaTestEnable)
                          ? static_cast<int>(st(RenderState::AlphaFunc))
                          : static_cast<int>(kCmpAlways));
  if (texture) {
    UpdateDeviceSampler();
    BindTexture(texture, deviceSampler_);
  }
  // A pretransformed draw skips the upload and leaves the stale bits set, so the next draw that
  // needs the matrices, material or lights still gets them. UseFixed must have run first, as the
  // upload goes to fixedInUse_.
  if (!pretransformed) UploadGameUniforms();
}

// ---------------------------------------------------------------------------------------------
// The fixed-function program's variants and their uniforms.

bool Device::BuildFixed(FixedProgram& p, FixedVariant variant) {
  // Set before the attempt, so that a failed build stays marked and UseFixed does not compile it
  // again at every draw.
  p.failed = true;
  p.id = BuildFixedFunctionProgram(variant);
  if (!p.id) return false;
  p.failed = false;
  glUseProgram(p.id);
  // The order must match the kU... indices passed to SetInt, which select both the location and
  // the cached value.
  const char* intNames[kIntUniforms] = {"uPretransformed",   "uLighting", "uHasColour",
                                        "uNormalize",        "uSpecular", "uTexMode",
                                        "uTexAlphaModulate", "uAlphaFunc"};
  for (int i = 0; i < kIntUniforms; ++i) {
    p.intLoc[i] = glGetUniformLocation(p.id, intNames[i]);
    // -1 differs from both 0 and 1, so a flag's first value is not mistaken for one already sent.
    p.intCache[i] = -1;
  }
  // A uniform the variant does not use gets location -1, which the glUniform calls silently
  // ignore, so the uploads need no case for each variant.
  p.worldView = glGetUniformLocation(p.id, "uWorldView");
  p.projection = glGetUniformLocation(p.id, "uProjection");
  p.normalMatrix = glGetUniformLocation(p.id, "uNormalMatrix");
  p.matDiffuse = glGetUniformLocation(p.id, "uMatDiffuse");
  p.matAmbient = glGetUniformLocation(p.id, "uMatAmbient");
  p.matSpecular = glGetUniformLocation(p.id, "uMatSpecular");
  p.matEmissive = glGetUniformLocation(p.id, "uMatEmissive");
  p.matPower = glGetUniformLocation(p.id, "uMatPower");
  p.globalAmbient = glGetUniformLocation(p.id, "uGlobalAmbient");
  p.lightOn = glGetUniformLocation(p.id, "uLightOn");
  p.lightToward = glGetUniformLocation(p.id, "uLightToward");
  p.lightDiffuse = glGetUniformLocation(p.id, "uLightDiffuse");
  p.lightSpecular = glGetUniformLocation(p.id, "uLightSpecular");
  p.lightAmbient = glGetUniformLocation(p.id, "uLightAmbient");
  glUniform1i(glGetUniformLocation(p.id, "uTexture"), 0);
  // A new program holds none of the current values, so its first upload must send every group.
  p.stale = kEveryGroup;
  return true;
}

void Device::UseFixed(FixedVariant variant) {
  // A variant that cannot be built (it has said why) is stood in for by the full one, which
  // hands everything over; should that fail too, the current program draws.
  FixedProgram* p = nullptr;
  for (const FixedVariant v : {variant, FixedVariant{}}) {
    p = &fixed_[v.Index()];
    if (!p->id && !p->failed) {
      BuildFixed(*p, v);
      // BuildFixed leaves the new program current. Restoring the old one keeps OpenGL in step with
      // fixedInUse_, on which the early return below relies; fixedInUse_ must therefore already
      // point to a program.
      glUseProgram(fixedInUse_->id);
    }
    if (p->id) break;
  }
  if (!p->id || p == fixedInUse_) return;
  glUseProgram(p->id);
  fixedInUse_ = p;
}

// Uses the same LightLit test as UploadLights, so the variant's count matches the number of lights
// packed at the front of the arrays.
int Device::LitLights() const {
  int n = 0;
  for (int i = 0; i < kMaxLights; ++i) n += LightLit(i) ? 1 : 0;
  return n;
}

void Device::UploadGameUniforms() {
  FixedProgram& p = *fixedInUse_;
  if (p.stale & kWorldViewGroup) {
    // World before view is the order for row vectors. Sent with GL_FALSE, each row arrives as a
    // column, so the shader gets the same result by multiplying a column vector.
    Matrix wv = transforms_[0] * transforms_[1];
    glUniformMatrix4fv(p.worldView, 1, GL_FALSE, &wv.m[0][0]);
    Matrix n = Transposed3x3InverseOf(wv);
    float n3[9] = {n.m[0][0], n.m[0][1], n.m[0][2], n.m[1][0], n.m[1][1],
                   n.m[1][2], n.m[2][0], n.m[2][1], n.m[2][2]};
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, n3);
  }
  if (p.stale & kProjectionGroup) {
    glUniformMatrix4fv(p.projection, 1, GL_FALSE, &transforms_[2].m[0][0]);
  }
  if (p.stale & kMaterialGroup) {
    glUniform4fv(p.matDiffuse, 1, &material_.diffuse.r);
    glUniform4fv(p.matAmbient, 1, &material_.ambient.r);
    glUniform4fv(p.matSpecular, 1, &material_.specular.r);
    glUniform4fv(p.matEmissive, 1, &material_.emissive.r);
    glUniform1f(p.matPower, material_.power);
  }
  if (p.stale & kAmbientGroup) {
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is ignored.
    // 0x00804020 becomes about 0.50, 0.25, 0.13.
    uint32_t a = states_[static_cast<int>(RenderState::Ambient)];
    glUniform3f(p.globalAmbient, ((a >> 16) & 0xFF) / 255.0f, ((a >> 8) & 0xFF) / 255.0f,
                (a & 0xFF) / 255.0f);
  }
  if (p.stale & kLightsGroup) UploadLights(p);
  // Clears this program's bits only; another variant keeps its own until it is used for such a
  // draw.
  p.stale = 0;
}

void Device::UploadLights(const FixedProgram& p) {
  // The lit lights first, in their order: a variant for fewer lights reads only those places.
  int order[kMaxLights], n = 0;
  // With light 0 off and light 1 lit, the order starts with 1, and a variant for one light finds
  // it in place 0.
  for (int i = 0; i < kMaxLights; ++i)
    if (LightLit(i)) order[n++] = i;
  for (int i = 0; i < kMaxLights; ++i)
    if (!LightLit(i)) order[n++] = i;
  GLint on[kMaxLights];
  float toward[3 * kMaxLights], diffuse[3 * kMaxLights], specular[3 * kMaxLights],
      ambient[3 * kMaxLights];
  for (int i = 0; i < kMaxLights; ++i) {
    const Light& l = lights_[order[i]];
    on[i] = LightLit(order[i]) ? 1 : 0;
    // The direction is negated to point towards the light: (0, -1, 0) under an identity view
    // becomes (0, 1, 0). The view's translation does not apply to a direction, and the second
    // normalising removes any scale the view adds.
    Vec3 t = Vec3Normalize(Vec3TransformNormal(Vec3Normalize(l.direction) * -1.0f, transforms_[1]));
    toward[3 * i] = t.x, toward[3 * i + 1] = t.y, toward[3 * i + 2] = t.z;
    const ColorF* cs[3] = {&l.diffuse, &l.specular, &l.ambient};
    float* outs[3] = {diffuse, specular, ambient};
    for (int k = 0; k < 3; ++k) {
      outs[k][3 * i] = cs[k]->r;
      outs[k][3 * i + 1] = cs[k]->g;
      outs[k][3 * i + 2] = cs[k]->b;
    }
  }
  glUniform1iv(p.lightOn, kMaxLights, on);
  glUniform3fv(p.lightToward, kMaxLights, toward);
  glUniform3fv(p.lightDiffuse, kMaxLights, diffuse);
  glUniform3fv(p.lightSpecular, kMaxLights, specular);
  glUniform3fv(p.lightAmbient, kMaxLights, ambient);
}

}  // namespace gl
