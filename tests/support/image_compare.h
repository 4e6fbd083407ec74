// Screenshot comparison for the render tests: a frame against a stored reference PNG under
// tests/data/reference/, within a per-channel tolerance and a share of pixels allowed to differ.
// On a mismatch the frame and a difference image are written to CINDER_TEST_OUTPUT.
// To regenerate references after an intended change, run the tests with
// CINDER_UPDATE_REFERENCES=1; each compared frame is then written as its reference and the
// comparison passes. Every reference, from the repository root:
//   CINDER_UPDATE_REFERENCES=1 ./build/tests/cinder_render_tests
// (a --gtest_filter, or ctest -R, rewrites only the references of the tests it runs).
// Links against the desktop backend (libpng); use it from render tests only.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class GraphicsDevice;

struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top row first
  // 0xRRGGBB of a pixel (alpha dropped); 0 outside the image.
  uint32_t Rgb(int x, int y) const;
  int Channel(int x, int y, int c) const;  // 0 red, 1 green, 2 blue
};

// The device's last finished frame.
bool CaptureFrame(GraphicsDevice& device, Screenshot* out);

struct CompareTolerance {
  int perChannel = 8;             // a pixel differs when a channel differs by more than this
  double differingShare = 0.002;  // share of pixels allowed to differ
};

// Compares with tests/data/reference/<name>.png.
testing::AssertionResult MatchesReference(const std::string& name, const Screenshot& shot,
                                          CompareTolerance tolerance = {});
