/*
 * Carries a screenshot across frames in one shared state, `shots`. A request makes the device keep
 * a frame and sets a flag; the later take step clears the flag, reads the pixels back, picks an
 * unused file name and writes the PNG. Either outcome goes through Say, whose stamped line the
 * draw step shows until it expires.
 */
#include "saves/screenshot.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/decode/png_writer.h"
#include "platform/files.h"
#include "platform/frame_stats.h"
#include "platform/gfx.h"
#include "state/graphics.h"
#include "state/settings.h"

namespace {
constexpr uint32_t kLineColour = 0xFFFFFFFFu, kFailureColour = 0xFFFF7864u;

struct ScreenshotState {
  bool requested = false;
  std::string line;
  bool failed = false;
  int32_t shownAt = 0;
};
ScreenshotState shots;

void Say(std::string line, bool failed) {
  if (failed) std::fprintf(stderr, "Cinder Hollow: %s\n", line.c_str());
  shots.line = std::move(line);
  shots.failed = failed;
  shots.shownAt = frameClock;
}
}  // namespace

// tm_year counts from 1900 and tm_mon from 0, so 124 and 0 give "2024-01"; repeat 1 adds no
// suffix.
std::string ScreenshotName(const std::tm& t, int repeat) {
  char name[64];
  std::snprintf(name, sizeof name, "cinder-hollow-%04d-%02d-%02d_%02d-%02d-%02d", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  std::string out = name;
  if (repeat > 1) out += "-" + std::to_string(repeat);
  return out + ".png";
}

void RequestScreenshot() {
  if (!graphicsDevice) return;
  graphicsDevice->KeepNextFrame();
  shots.requested = true;
}

void TakeRequestedScreenshot() {
  if (!shots.requested || !graphicsDevice) return;
  // Cleared before the read, so a failed attempt is not retried every frame.
  shots.requested = false;
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  if (!graphicsDevice->ReadFrame(&rgba, &width, &height)) {
    Say("Screenshot failed: the frame cannot be read", true);
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  namespace fs = std::filesystem;
  // The "x" stands in for a file name; parent_path drops it and leaves the folder.
  const fs::path folder = fs::path(PlatformPath(".\\Screenshots\\x")).parent_path();
  std::error_code ec;
  // An error here is not reported on its own: without the folder, WritePng fails below.
  fs::create_directories(folder, ec);
  fs::path path;
  for (int repeat = 1;; ++repeat) {
    path = folder / ScreenshotName(local, repeat);
    // exists gives false on an error too, which ends the search.
    if (!fs::exists(path, ec)) break;
  }
  if (!WritePng(path.string(), rgba, width, height)) {
    Say("Screenshot failed: cannot write " + path.string(), true);
    return;
  }
  Say("Screenshot saved to " + path.string(), false);
}

void DrawScreenshotLine() {
  if (shots.line.empty() || !fontSmall) return;
  // Widened to 64 bits so the subtraction cannot overflow; a negative age, after the clock is set
  // back, hides the line.
  const int64_t age = static_cast<int64_t>(frameClock) - shots.shownAt;
  if (age < 0 || age >= kScreenshotLineMs) return;
  Rect r{10, screenHeight - 24, screenWidth - 10, screenHeight - 10};
  fontSmall->DrawText(shots.line.c_str(), -1, &r, kTextNoClip,
                      shots.failed ? kFailureColour : kLineColour);
}

void ResetScreenshots() {
  shots = ScreenshotState{};
}
