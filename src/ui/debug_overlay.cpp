#include "ui/debug_overlay.h"

#include <algorithm>
#include <cstdio>

#include "platform/frame_stats.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "ui/widgets.h"

namespace {

constexpr uint32_t kTextColour = 0xFFFFFFFFu;
constexpr ColorF kFrameColour{0.7333f, 0.7333f, 0, 1};
constexpr ColorF kCpuColour{0.0667f, 0.6f, 1, 1};
constexpr size_t kHistoryLength = 100;

// Positions of 10, 30, 60, 100 and 200 frames on the frame bar, from the right edge.
constexpr double kTickOffsets[] = {252.157, 236.471, 212.942, 181.57, 103.14};

// The overlay is laid out from a corner point (w, h) as if that were the bottom-right corner of
// the screen. It sits at the top right, below the console bar, between the menu bar (to
// W/2 + 150) and the money counter (from W - 150), and ends above y 200, where the inventory and
// chest lists begin, so that it never covers a list or a menu at 1024 x 768 or larger.
constexpr int32_t kCornerFromRight = 96;
constexpr int32_t kCornerY = 233;
// Its dark panel: from 3 pixels left of and above the frame bar's and the texts' left edge and
// top ("Min" at h - 200) to 3 pixels past the bars' right end and below the last text's cell.
const ColorF kPanelColour{0, 0, 0, 0.55f};
constexpr int32_t kPanelLeft = 263, kPanelRight = 57, kPanelTop = 202, kPanelBottom = 34;

int32_t Whole(double v) {
  return static_cast<int32_t>(v);
}

// Draws textBuffer with the small font, unclipped, its top-left corner at (x, y).
void DrawBufferAt(int32_t x, int32_t y) {
  if (!fontSmall) return;
  Rect r{x, y, x, y};
  DrawShownText(fontSmall, textBuffer, -1, &r, kTextNoClip, kTextColour);
}

}  // namespace

void DrawDebugOverlay() {
  if (!debugFlag) return;
  const int32_t w = screenWidth - kCornerFromRight, h = kCornerY;
  const int32_t panelY = h - (kPanelTop + kPanelBottom) / 2;
  DrawLine(w - kPanelLeft, panelY, w - kPanelRight, panelY, kPanelTop - kPanelBottom, kPanelColour);

  cpuPercent = std::clamp<int16_t>(SampleCpuUsage(), 0, 100);
  cpuHistory.push_back(cpuPercent);
  if (cpuHistory.size() > kHistoryLength)
    cpuHistory.erase(cpuHistory.begin(), cpuHistory.end() - kHistoryLength);

  // A machine that reports no physical memory shows 0 rather than a division by zero.
  double ramPercent =
      totalPhysicalBytes ? static_cast<double>(workingSetBytes) / totalPhysicalBytes * 100.0 : 0.0;
  double allocMegabytes = static_cast<double>(workingSetBytes) / 1000000.0;

  // Frame bar: 0.7843 pixels per frame counted this second, red towards green up to 255 frames,
  // then full length turning from green towards blue.
  const int32_t n = framesCounted;
  double endX;
  ColorF barColour;
  if (n < 256) {
    endX = w - 260 + n * 0.7843;
    barColour = {static_cast<float>(255 - n) / 255.0f, static_cast<float>(n) / 255.0f, 0, 1};
  } else {
    endX = w - 260 + 200.7808;
    barColour = {0, static_cast<float>((254 - n) & 0xFF) / 255.0f,
                 static_cast<float>((n + 1) & 0xFF) / 255.0f, 1};
  }
  DrawLine(w - 260, h - 179, Whole(endX), h - 179, 10, barColour);
  DrawRectOutline(static_cast<float>(w - 260), static_cast<float>(h - 174), 200, 10, 1,
                  kFrameColour);
  for (double offset : kTickOffsets) {
    int32_t x = Whole(w - offset);
    DrawLine(x, h - 174, x, h - 184, 1, kFrameColour);
  }

  std::snprintf(textBuffer, sizeof textBuffer, "Min: %.0f", minFramesPerSecond);
  DrawBufferAt(w - 260, h - 200);
  std::snprintf(textBuffer, sizeof textBuffer, "Max: %.0f", maxFramesPerSecond);
  DrawBufferAt(w - 125, h - 200);
  std::snprintf(textBuffer, sizeof textBuffer, "FRU: %i", framesCounted);
  DrawBufferAt(w - 125, h - 168);
  std::snprintf(textBuffer, sizeof textBuffer, "FPS: %.3f", framesPerSecond);
  DrawBufferAt(w - 260, h - 168);

  // Processor graph: one 2-pixel step per sample, 100 % rises 50 pixels above the base line.
  DrawRectOutline(static_cast<float>(w - 260), static_cast<float>(h - 98), 200, 54, 1,
                  kFrameColour);
  for (size_t i = 1; i < cpuHistory.size(); ++i) {
    int32_t x = static_cast<int32_t>(i);
    DrawLine(w - 261 + 2 * x, Whole(h - 100 - cpuHistory[i - 1] * 0.5), w - 259 + 2 * x,
             Whole(h - 100 - cpuHistory[i] * 0.5), 1, kCpuColour);
  }

  DrawLine(w - 260, h - 88, Whole(w - 258 + cpuPercent * 1.945), h - 88, 10, kCpuColour);
  DrawRectOutline(static_cast<float>(w - 260), static_cast<float>(h - 83), 200, 10, 1,
                  kFrameColour);

  std::snprintf(textBuffer, sizeof textBuffer, "CPU usage: %d%%", cpuPercent);
  DrawBufferAt(w - 260, h - 78);
  std::snprintf(textBuffer, sizeof textBuffer, "RAM usage: %.2f%%", ramPercent);
  DrawBufferAt(w - 260, h - 64);
  std::snprintf(textBuffer, sizeof textBuffer, "Alloc.: %.3f MB", allocMegabytes);
  DrawBufferAt(w - 260, h - 50);
}
