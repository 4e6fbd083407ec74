// Text drawing of any bytes on the real OpenGL device, headless: the game's three fonts lay out
// and draw any text, in any rectangle (far off the screen and at the ends of the int range
// included) with any flags. Measuring is repeatable, never negative, and drawing the same text
// measures the same again.
//
// Input: byte 0 picks the font (bits 0-1) and the rectangle's kind (bit 2: the raw 32-bit corners
// that follow, else 16-bit offsets on the screen); byte 1 the flags; bytes 2-17 the rectangle;
// bytes 18-21 the colour; the rest is the text (bit 3 of byte 0: drawn up to its first zero byte,
// as a terminated string).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/desktop/desktop.h"
#include "platform/gfx.h"

namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr size_t kHeader = 22;

struct Fonts {
  std::unique_ptr<GraphicsDevice> device;
  std::unique_ptr<Font> fonts[3];
};

Fonts* fonts = nullptr;

int32_t Read32(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

int16_t Read16(const uint8_t* p) {
  uint16_t v = 0;
  std::memcpy(&v, p, 2);
  return static_cast<int16_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fonts = new Fonts;
  fonts->device = CreateHeadlessDevice(kWidth, kHeight);
  if (!fonts->device) std::abort();
  // The game's faces (app/graphics.cpp's CreateFonts).
  fonts->fonts[0] = fonts->device->CreateFont("Arial", 20, false);
  fonts->fonts[1] = fonts->device->CreateFont("Arial", 16, false);
  fonts->fonts[2] = fonts->device->CreateFont("Courier", 10, true);
  for (auto& f : fonts->fonts)
    if (!f) std::abort();
  std::atexit([] {
    delete fonts;
    fonts = nullptr;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  Font& font = *fonts->fonts[(data[0] & 3) % 3];
  const uint8_t f = data[1];
  uint32_t flags = 0;
  const uint32_t kFlags[] = {kTextCenter,
                             kTextRight,
                             kTextVCenter,
                             kTextBottom,
                             kTextSingleLine,
                             kTextNoClip,
                             kTextCenter | kTextVCenter};
  for (int i = 0; i < 7; ++i)
    if (f & (1u << i)) flags |= kFlags[i];
  Rect rect;
  if (data[0] & 4) {
    rect = {Read32(data + 2), Read32(data + 6), Read32(data + 10), Read32(data + 14)};
  } else {
    rect.left = Read16(data + 2) % (2 * kWidth);
    rect.top = Read16(data + 4) % (2 * kHeight);
    rect.right = rect.left + Read16(data + 6);
    rect.bottom = rect.top + Read16(data + 8);
  }
  const uint32_t colour = static_cast<uint32_t>(Read32(data + 18));
  const std::string text(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  const int count = (data[0] & 8) ? -1 : static_cast<int>(text.size());

  // Measured twice: the same extent both times.
  Rect measured = rect, again = rect;
  const int height = font.DrawText(text.c_str(), count, &measured, flags | kTextCalcRect, colour);
  const int height2 = font.DrawText(text.c_str(), count, &again, flags | kTextCalcRect, colour);
  if (height < 0 || height != height2 || std::memcmp(&measured, &again, sizeof measured) != 0)
    std::abort();

  GraphicsDevice& device = *fonts->device;
  if (!device.BeginScene()) std::abort();
  device.ClearColour(0xFF202020u);
  Rect drawn = rect;
  const int drawnHeight = font.DrawText(text.c_str(), count, &drawn, flags, colour);
  if (drawnHeight != height) std::abort();
  device.EndScene();
  device.Present();
  return 0;
}
