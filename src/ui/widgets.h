// The 2D screen primitives (lines, outlined frames, panels, textured quads, the full-screen
// gradient), the colour conversions, and the button operations: update, textured and flat looks,
// tooltip. Rectangles are given by their bottom-left corner in back-buffer pixels (y grows
// downwards): a rectangle at (x, y) of w x h covers x..x + w and y - h..y.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/gfx.h"
#include "platform/maths.h"
#include "ui/button.h"

class Texture;

// The shared text buffer the screens format a text into just before drawing it.
extern char textBuffer[64];

class Font;
struct Rect;

// A control byte (below 0x20, and 0x7F) is drawn as this sign (the currency sign of the Windows
// code page) in its place, wherever the game draws text: a line feed or a tab in an item's name
// or a typed line never leaves its row.
constexpr char kControlPlaceholder = static_cast<char>(0xA4);

// The font's DrawText over the text as the game shows it: its control bytes as the placeholder.
// count -1: up to the terminating zero. Drawing allocates nothing once the longest text was seen.
int DrawShownText(Font* font, const char* text, int count, Rect* rect, uint32_t flags,
                  uint32_t colour);

// The drawn width in pixels of the first length bytes of a text on one line (0 without a font).
int32_t MeasureText(Font* font, const char* text, size_t length);
// The contrast ratio of two opaque colours (ARGB, alpha ignored), from 1 to 21: the lighter
// colour's relative luminance + 0.05 over the darker one's + 0.05.
float ContrastRatio(uint32_t a, uint32_t b);
// The outline that makes text of this colour read: black or light grey, whichever stands out
// more from it.
uint32_t ReadableOutline(uint32_t colour);

// Cuts a terminated text in place so that drawn on one line with the font it is at most maxWidth
// pixels wide: a text that is wider keeps as many of its first characters as fit together with
// "\x85" (the ellipsis "…" in Windows-1252, which the fonts draw). size is the buffer's size; the
// ellipsis needs one byte of room, so a text that fills the buffer loses one more character. A
// width too small even for the ellipsis leaves the text empty; no font leaves it as it is.
void FitTextToWidth(Font* font, char* text, size_t size, int32_t maxWidth);

// Four float components to ARGB: 1 or more gives 255, 0 or less gives 0, otherwise the integer
// part of component x 255 + 0.5.
uint32_t ColourToArgb(const ColorF& colour);
// ARGB to four float components: each byte x 1/255.
ColorF ArgbToColour(uint32_t argb);

// One segment of the given width (spread evenly on both sides, ends not extended) through the
// screen line object.
void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, const ColorF& colour);
// The four edges of a rectangle as lines of width t; the horizontal edges reach t/2 beyond the
// corners so the frame closes.
void DrawRectOutline(float x, float y, int32_t w, int32_t h, int32_t t, const ColorF& colour);
// A filled rectangle (one line as wide as the rectangle is high) with an outline of width t.
void DrawPanel(float x, float y, int32_t w, int32_t h, int32_t t, const ColorF& fill,
               uint32_t outlineColour);
// The texture stretched over the rectangle as an unlit screen-space quad without depth test;
// nothing without a texture.
void DrawTexturedQuad(float x, float y, int32_t w, int32_t h, Texture* texture);
// One untextured quad over the whole back buffer, the corner colours interpolated.
void DrawScreenGradient(uint32_t topLeft, uint32_t topRight, uint32_t bottomRight,
                        uint32_t bottomLeft);

// What a button is made with, given by field name: its rectangle, whether it is enabled, the
// flat look (label, outline width and the three colours as ARGB) and the textured looks (the
// textures not given are null).
struct ButtonFields {
  float x = 0;
  float y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool enabled = false;
  const char* label = "";
  int32_t outlineWidth = 0;
  uint32_t fillColour = 0;
  uint32_t outlineColour = 0;
  uint32_t textColour = 0;
  std::array<Texture*, 4> textures = {};
};

// Sets every field of a button from fields; pulse becomes 0.02, hovered and held false.
void InitButton(Button& button, const ButtonFields& fields);

// What UpdateButton tests. The click: true when the left button went down this frame with the
// cursor on the button. The hold: true while a hold that began on the enabled button (or moved
// onto it with the left button down) lasts.
enum ButtonMode : int32_t { ModeClick = 0, ModeHold = 1 };
bool UpdateButton(Button& button, ButtonMode mode);
// The textured look: textures[base] with the hover pulse when enabled, textures[base + 1] at
// full growth when not.
void DrawTexturedButton(Button& button, int32_t baseIndex);
// The flat look: the outlined panel with the label centred in the small font.
void DrawFlatButton(const Button& button);
// A caption at the cursor while the button is hovered and enabled: the override text when it is
// not empty, else the label.
void DrawTooltip(const Button& button, const char* overrideText);
// The tooltip's caption at the cursor: a shade band with the text in the medium font.
void DrawCursorCaption(const char* text);
// The same caption kept off the rectangles given: at the cursor when it covers none of them,
// else below, left of or left below the cursor, the first place that covers none; not drawn when
// every place would cover one.
void DrawCursorCaptionClearOf(const char* text, std::span<const Rect> keepClear);
