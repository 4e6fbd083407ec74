/*
 * Draws the interface's lines, panels, textured quads, buttons and captions in screen pixels, and
 * tests buttons against the cursor. Boxes are given by their bottom-left corner, with the height
 * going up from y. Text is measured and drawn through the same DrawShownText, so computed widths
 * match what appears. UpdateButton stores the hover state that DrawTexturedButton and DrawTooltip
 * read later, so it has to run before them. The quads switch lighting and depth testing off and
 * then on again through BeginFlatDraw and EndFlatDraw.
 */
#include "ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/input.h"
#include "state/graphics.h"
#include "state/settings.h"

// Shared scratch space: a text in it lasts until the next code that writes here.
char textBuffer[64];

namespace {
constexpr char kEllipsis = '\x85';
}  // namespace

// Works on a copy in which control bytes, line breaks among them, become kControlPlaceholder. A
// count of 0 or more must not exceed the text's length, since that many bytes are copied; a
// negative one reads up to the terminator.
int DrawShownText(Font* font, const char* text, int count, Rect* rect, uint32_t flags,
                  uint32_t colour) {
  if (!font) return 0;
  static std::string shown;  // kept between frames
  if (!text) return font->DrawText(text, count, rect, flags, colour);
  shown.assign(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
  // Compared as unsigned: where char is signed, the ellipsis byte 0x85 would be negative, count as
  // below 0x20 and be replaced.
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = kControlPlaceholder;
  return font->DrawText(shown.c_str(), static_cast<int>(shown.size()), rect, flags, colour);
}

int32_t MeasureText(Font* font, const char* text, size_t length) {
  if (!font) return 0;
  Rect r{0, 0, 0, 0};
  DrawShownText(font, text, static_cast<int>(length), &r, kTextCalcRect | kTextSingleLine, 0);
  return r.right - r.left;
}

void FitTextToWidth(Font* font, char* text, size_t size, int32_t maxWidth) {
  if (!font || !text || size == 0) return;
  // Looks no further than the buffer, so a text without a terminator is ended at size - 1.
  const size_t length = strnlen(text, size - 1);
  text[length] = '\0';
  if (MeasureText(font, text, length) <= maxWidth) return;
  const int32_t room = maxWidth - MeasureText(font, &kEllipsis, 1);
  // Not even the ellipsis fits, so the text is emptied.
  if (room < 0) {
    text[0] = '\0';
    return;
  }
  // The longest start that fits beside the ellipsis: widths grow with the length.
  size_t lo = 0, hi = std::min(length, size - 2);
  // The middle is rounded up so that the range shrinks each time: lo 4 and hi 5 give 5, where
  // rounding down would give 4 for ever. Starting hi at size - 2 or less leaves two bytes for the
  // ellipsis and the terminator, so a 64-byte buffer keeps at most 62 characters before them.
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (MeasureText(font, text, mid) <= room)
      lo = mid;
    else
      hi = mid - 1;
  }
  text[lo] = kEllipsis;
  text[lo + 1] = '\0';
}

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kTooltipTextColour = 0xFFDDDDDDu;
constexpr float kPulseStep = 0.011f;
constexpr float kPulseTurn = 0.07f;
constexpr float kPulseFull = 0.1f;
constexpr float kPulseRest = 0.02f;

// Clamps first, as a larger value would spill into the neighbouring channel once shifted. Adding
// 0.5 rounds to the nearest, so 0.5 gives 128.
uint32_t ComponentByte(float c) {
  if (c >= 1.0f) return 255;
  if (c <= 0.0f) return 0;
  return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

// A screen-space vertex: pixel position with rhw, diffuse colour, texture coordinates.
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};

// The field order must match kFvfXyzRhw | kFvfDiffuse, by which the device reads the raw bytes.
struct ColouredVertex {
  float x, y, z, rhw;
  uint32_t colour;
};

void BeginFlatDraw() {
  graphicsDevice->SetRenderState(RenderState::Lighting, 0);
  graphicsDevice->SetRenderState(RenderState::ZEnable, 0);
}

// Sets both states to on, not to what they were before, so code that had them off must set them
// again.
void EndFlatDraw() {
  graphicsDevice->SetRenderState(RenderState::Lighting, 1);
  graphicsDevice->SetRenderState(RenderState::ZEnable, 1);
}

}  // namespace

uint32_t ColourToArgb(const ColorF& colour) {
  return (ComponentByte(colour.a) << 24) | (ComponentByte(colour.r) << 16) |
         (ComponentByte(colour.g) << 8) | ComponentByte(colour.b);
}

ColorF ArgbToColour(uint32_t argb) {
  constexpr float k = 1.0f / 255.0f;
  return {static_cast<float>((argb >> 16) & 0xFF) * k, static_cast<float>((argb >> 8) & 0xFF) * k,
          static_cast<float>(argb & 0xFF) * k, static_cast<float>((argb >> 24) & 0xFF) * k};
}

void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, const ColorF& colour) {
  if (!screenLine) return;
  Vec2 points[2] = {{static_cast<float>(x1), static_cast<float>(y1)},
                    {static_cast<float>(x2), static_cast<float>(y2)}};
  screenLine->SetWidth(static_cast<float>(width));
  screenLine->Begin();
  screenLine->Draw(points, 2, ColourToArgb(colour));
  screenLine->End();
}

void DrawRectOutline(float x, float y, int32_t w, int32_t h, int32_t t, const ColorF& colour) {
  // The top and bottom edges run this much further at both ends to fill the corners: x 10, w 100
  // and t 2 give 9 to 111, with the sides at 10 and 110.
  int32_t half = t / 2;
  auto i = [](float v) { return static_cast<int32_t>(v); };
  DrawLine(i(x - half), i(y), i(x + w + half), i(y), t, colour);
  DrawLine(i(x + w), i(y), i(x + w), i(y - h), t, colour);
  DrawLine(i(x - half), i(y - h), i(x + w + half), i(y - h), t, colour);
  DrawLine(i(x), i(y - h), i(x), i(y), t, colour);
}

void DrawPanel(float x, float y, int32_t w, int32_t h, int32_t t, const ColorF& fill,
               uint32_t outlineColour) {
  // The fill is one line as thick as the panel is high: y 100 and h 40 put it at 80, covering 60
  // to 100. The outline is drawn afterwards to lie on top.
  int32_t middle = static_cast<int32_t>(y - h / 2);
  DrawLine(static_cast<int32_t>(x), middle, static_cast<int32_t>(x + w), middle, h, fill);
  DrawRectOutline(x, y, w, h, t, ArgbToColour(outlineColour));
}

void DrawTexturedQuad(float x, float y, int32_t w, int32_t h, Texture* texture) {
  // A texture that was never made leaves the quad out rather than drawing a white box.
  if (!graphicsDevice || !texture) return;
  float left = x, right = x + w, top = y - h, bottom = y;
  // Clockwise on screen: top-left, top-right, bottom-right, bottom-left.
  ScreenVertex quad[4] = {{left, top, 0, 1, kOpaqueWhite, 0, 0},
                          {right, top, 0, 1, kOpaqueWhite, 1, 0},
                          {right, bottom, 0, 1, kOpaqueWhite, 1, 1},
                          {left, bottom, 0, 1, kOpaqueWhite, 0, 1}};
  BeginFlatDraw();
  graphicsDevice->SetTexture(texture);
  graphicsDevice->DrawUserPrimitives(PrimitiveType::TriangleFan,
                                     kFvfXyzRhw | kFvfDiffuse | kFvfTex1, quad, 2,
                                     sizeof(ScreenVertex));
  EndFlatDraw();
}

// Four equal colours give an even cover, as the menus use it. The world transform stays at
// identityWorld afterwards.
void DrawScreenGradient(uint32_t topLeft, uint32_t topRight, uint32_t bottomRight,
                        uint32_t bottomLeft) {
  if (!graphicsDevice) return;
  float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  ColouredVertex quad[4] = {{0, 0, 0, 1, topLeft},
                            {w, 0, 0, 1, topRight},
                            {w, h, 0, 1, bottomRight},
                            {0, h, 0, 1, bottomLeft}};
  graphicsDevice->SetTransform(TransformKind::World, identityWorld);
  BeginFlatDraw();
  graphicsDevice->SetTexture(nullptr);
  graphicsDevice->DrawUserPrimitives(PrimitiveType::TriangleFan, kFvfXyzRhw | kFvfDiffuse, quad, 2,
                                     sizeof(ColouredVertex));
  EndFlatDraw();
}

// Drops any hover or hold. button.textures needs at least as many places as fields.textures.
void InitButton(Button& button, const ButtonFields& fields) {
  button.enabled = fields.enabled;
  button.hovered = false;
  button.held = false;
  button.x = fields.x;
  button.y = fields.y;
  button.width = fields.width;
  button.height = fields.height;
  button.outlineWidth = fields.outlineWidth;
  button.fillColour = ArgbToColour(fields.fillColour);
  button.outlineColour = fields.outlineColour;
  button.textColour = fields.textColour;
  button.label = fields.label ? fields.label : "";
  for (size_t i = 0; i < fields.textures.size(); ++i) button.textures[i] = fields.textures[i];
  button.pulse = kPulseRest;
}

// Refreshes hovered in every mode. Edges count as inside: x 100 and width 50 take in 100 to 150.
// ModeClick does not look at enabled, so that test is left to the caller.
bool UpdateButton(Button& button, ButtonMode mode) {
  float mx = static_cast<float>(FrameInput.cursorX);
  float my = static_cast<float>(FrameInput.cursorY);
  button.hovered = button.x <= mx && mx <= button.x + button.width &&
                   button.y - button.height <= my && my <= button.y;
  if (mode == ModeClick) {
    if (FrameInput.leftButton == ButtonPressed && button.hovered) {
      button.pulse = kPulseRest;
      return true;
    }
    return false;
  }
  // A hold goes on while the cursor is off the button, until the mouse button is up. It can also
  // begin with a press made elsewhere and dragged onto the button.
  if (mode == ModeHold) {
    if (FrameInput.leftButton == ButtonUp) {
      button.held = false;
      return false;
    }
    if (button.held) return true;
    if (button.hovered && button.enabled) {
      button.held = true;
      return true;
    }
  }
  return false;
}

void DrawTexturedButton(Button& button, int32_t baseIndex) {
  // Two looks from baseIndex on; a base that leaves no room for both draws nothing.
  if (baseIndex < 0 || baseIndex > 2) return;
  Texture* texture;
  if (!button.enabled) {
    button.pulse = kPulseFull;
    texture = button.textures[baseIndex + 1];
  } else {
    texture = button.textures[baseIndex];
    if (button.hovered) {
      if (button.pulse < kPulseTurn)
        button.pulse += kPulseStep;
      else if (button.pulse > kPulseTurn)
        button.pulse = kPulseFull;
    } else {
      // The last step down can pass zero, from about 0.001 to -0.010; the next draw then sets 0.
      if (button.pulse > 0)
        button.pulse -= kPulseStep;
      else if (button.pulse < 0)
        button.pulse = 0;
    }
  }
  float s = button.pulse;
  // Grows about the centre: at s 0.1 a button 200 wide starts 20 further left and is 240 wide.
  DrawTexturedQuad(button.x - s * button.width, button.y + s * button.height,
                   static_cast<int32_t>(button.width + 2 * s * button.width),
                   static_cast<int32_t>(button.height + 2 * s * button.height), texture);
}

void DrawFlatButton(const Button& button) {
  DrawPanel(button.x, button.y, button.width, button.height, button.outlineWidth, button.fillColour,
            button.outlineColour);
  if (!fontSmall) return;
  Rect r{static_cast<int>(button.x), static_cast<int>(button.y - button.height),
         static_cast<int>(button.x + button.width), static_cast<int>(button.y)};
  DrawShownText(fontSmall, button.label.c_str(), -1, &r, kTextCenter | kTextVCenter | kTextNoClip,
                button.textColour);
}

void DrawTooltip(const Button& button, const char* overrideText) {
  if (!button.hovered || !button.enabled) return;
  DrawCursorCaption(overrideText && overrideText[0] != '\0' ? overrideText : button.label.c_str());
}

namespace {
// The caption's band and text with its bottom-left corner at (x, bottom).
void DrawCaptionAt(const char* text, int32_t tw, int32_t x, int32_t bottom) {
  DrawLine(x, bottom - 10, x + tw + 14, bottom - 10, 20, ColorF{0, 0, 0, 0.266667f});
  Rect r{x, bottom - 20, x + tw + 14, bottom};
  DrawShownText(fontMedium, text, -1, &r, kTextCenter | kTextVCenter | kTextNoClip,
                kTooltipTextColour);
}

int32_t CaptionWidth(const char* text) {
  Rect measure{0, 0, 0, 0};
  DrawShownText(fontMedium, text, -1, &measure, kTextCalcRect, kTooltipTextColour);
  return measure.right - measure.left;
}
}  // namespace

namespace {
// Undoes the sRGB curve, because the weights in Luminance apply to linear light.
float Channel(uint32_t c, int shift) {
  const float v = static_cast<float>((c >> shift) & 0xFF) / 255.0f;
  return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}
float Luminance(uint32_t c) {
  return 0.2126f * Channel(c, 16) + 0.7152f * Channel(c, 8) + 0.0722f * Channel(c, 0);
}
}  // namespace

// The order of the colours does not matter. The 0.05 keeps the divisor above zero: white against
// black gives 1.05 / 0.05 = 21, equal colours give 1.
float ContrastRatio(uint32_t a, uint32_t b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

uint32_t ReadableOutline(uint32_t colour) {
  constexpr uint32_t kDark = 0xFF000000u, kLight = 0xFFDDDDDDu;
  return ContrastRatio(colour, kDark) >= ContrastRatio(colour, kLight) ? kDark : kLight;
}

void DrawCursorCaption(const char* text) {
  if (!fontMedium || !text) return;
  DrawCaptionAt(text, CaptionWidth(text), FrameInput.cursorX, FrameInput.cursorY);
}

// Draws at the first place whose band covers none of the rectangles, and draws nothing when all
// four places cover one.
void DrawCursorCaptionClearOf(const char* text, std::span<const Rect> keepClear) {
  if (!fontMedium || !text) return;
  const int32_t tw = CaptionWidth(text);
  const int32_t mx = FrameInput.cursorX, my = FrameInput.cursorY;
  const int32_t w = tw + 14;
  // Bottom-left corners: the usual place above the cursor, then below it (clear of the
  // pointer), left of it, left below it.
  const int32_t places[][2] = {{mx, my}, {mx, my + 44}, {mx - w - 4, my}, {mx - w - 4, my + 44}};
  for (const auto& p : places) {
    const Rect band{p[0], p[1] - 20, p[0] + w, p[1]};
    bool covers = false;
    // The comparisons are strict, so a band that just touches a rectangle does not cover it.
    for (const Rect& k : keepClear)
      covers = covers || (band.left < k.right && k.left < band.right && band.top < k.bottom &&
                          k.top < band.bottom);
    if (covers) continue;
    DrawCaptionAt(text, tw, p[0], p[1]);
    return;
  }
}
