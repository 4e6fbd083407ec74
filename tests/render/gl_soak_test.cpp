// The soak on the real OpenGL device, headless: the random play of the recording device's soak
// (support/soak.h) drawn by the OpenGL device through SDL's offscreen driver, every frame read
// back so that the driver really draws it. The weapon and the inventory stay consistent, and the
// resident memory (the driver's included) stops growing after the warm-up.
//
// The suite runs a short form of 400 frames; the full soak is
//   CINDER_GL_SOAK_FRAMES=20000 build/tests/cinder_render_tests --gtest_filter='GlSoak.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/desktop/desktop.h"
#include "state/graphics.h"
#include "support/image_compare.h"
#include "support/scripted_game.h"
#include "support/soak.h"
#include "testkit/recording_audio.h"

namespace {

TEST(GlSoak, StateStaysConsistentAndMemoryStopsGrowing) {
  ScriptedGame game(kTestSettings, true, [](const DeviceParams& params) {
    return CreateHeadlessDevice(params.backBufferWidth, params.backBufferHeight);
  });
  game.platform.SetAudioFactory([] { return std::make_unique<RecordingAudioEngine>(); });
  ASSERT_TRUE(game.Start()) << "no headless OpenGL 3.3 device";
  ASSERT_NE(graphicsDevice, nullptr);
  const int frames = SoakFrames(400, "CINDER_GL_SOAK_FRAMES");
  // An offscreen surface that is never read may have its frames dropped undrawn: each is read.
  Screenshot frame;
  int readBack = 0;
  SoakReport report;
  RunSoak(game, frames, std::min(frames / 2, 1000), &report, [&] {
    if (CaptureFrame(*graphicsDevice, &frame) && frame.width == 1024) ++readBack;
  });
  EXPECT_EQ(readBack, report.frames) << "frames not read back whole";
  if (frames >= 6000) ExpectEverySoakAction(report);
#ifndef CINDER_ASAN
  // Resident memory after the warm-up stays within 16 MiB of where it stood then (the sanitizer's
  // quarantine keeps freed memory, so only plain builds check).
  EXPECT_LT(report.peakAfterWarmUp - report.residentAtWarmUp, 16 * 1024);
#endif
}

}  // namespace
