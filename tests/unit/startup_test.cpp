// Start-up without a graphics device: the game cannot run, so it says why and stops cleanly.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/graphics.h"
#include "support/scripted_game.h"

namespace {

TEST(Startup, StopsWithAMessageWhenNoGraphicsDeviceCanBeMade) {
  int asked = 0;
  DeviceParams askedFor;
  {
    ScriptedGame game(
        "[settings]\nresolution_detect=0\nresolution_width=800\nresolution_height=600\n"
        "fullscreen=0\nlog=1\n",
        false, [&](const DeviceParams& params) -> std::unique_ptr<GraphicsDevice> {
          ++asked;
          askedFor = params;
          return nullptr;
        });
    testing::internal::CaptureStderr();
    const bool started = game.Start();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(started);
    EXPECT_NE(err.find("no graphics device"), std::string::npos) << err;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedFor.backBufferWidth, 800);
    EXPECT_EQ(askedFor.backBufferHeight, 600);
    EXPECT_TRUE(askedFor.windowed);
    EXPECT_TRUE(game.platform.windowCreated());
    EXPECT_EQ(graphicsDevice, nullptr);
    EXPECT_EQ(fontSmall, nullptr);
    EXPECT_EQ(sprite, nullptr);
    // The log stops where start-up did, and is closed so that it can be read.
    std::ifstream log("log.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}),
              "windows\n->create the Direct3D interface\n");
    EXPECT_EQ(game.Stop(), -1);  // nothing started, nothing to shut down
  }
  // Nothing is left behind that stops the next start.
  ScriptedGame next;
  ASSERT_TRUE(next.Start());
  EXPECT_NE(graphicsDevice, nullptr);
  EXPECT_TRUE(next.Pass());
  EXPECT_EQ(next.Stop(), 0);
}

}  // namespace
