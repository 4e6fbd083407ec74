/*
 * Compares a captured frame with a stored PNG, pixel by pixel, and passes while the share of
 * differing pixels stays within the tolerance. An environment variable switches MatchesReference
 * from comparing to rewriting the reference. The failure paths of the comparison write the frame
 * out, so it can be inspected or adopted.
 */
#include "support/image_compare.h"

#include <cstdlib>
#include <filesystem>

#include "platform/assets.h"
#include "platform/decode/png_writer.h"
#include "platform/gfx.h"

// Pixels are 4 bytes each, row after row: at width 1024, pixel (2, 1) starts at byte 4 * (1024 +
// 2) = 4104. The 0 returned outside the image equals black; Channel returns -1 there instead.
uint32_t Screenshot::Rgb(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t* p = &rgba[4 * (static_cast<size_t>(y) * width + x)];
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

int Screenshot::Channel(int x, int y, int c) const {
  if (x < 0 || y < 0 || x >= width || y >= height || c < 0 || c > 3) return -1;
  return rgba[4 * (static_cast<size_t>(y) * width + x) + c];
}

bool CaptureFrame(GraphicsDevice& device, Screenshot* out) {
  return device.ReadFrame(&out->rgba, &out->width, &out->height);
}

testing::AssertionResult MatchesReference(const std::string& name, const Screenshot& shot,
                                          CompareTolerance tolerance) {
  namespace fs = std::filesystem;
  const std::string reference = std::string(CINDER_TEST_DATA) + "/reference/" + name + ".png";
  const char* update = std::getenv("CINDER_UPDATE_REFERENCES");
  // Unset, empty and "0" all mean compare.
  if (update && *update && std::string(update) != "0") {
    fs::create_directories(fs::path(reference).parent_path());
    if (!WritePng(reference, shot.rgba, shot.width, shot.height))
      return testing::AssertionFailure() << "cannot write " << reference;
    return testing::AssertionSuccess() << "reference " << reference << " written";
  }
  std::vector<uint8_t> ref;
  int w = 0, h = 0;
  std::string error;
  const fs::path outDir = CINDER_TEST_OUTPUT;
  fs::create_directories(outDir);
  const std::string actualPath = (outDir / (name + ".png")).string();
  if (!ReadPng(reference.c_str(), &ref, &w, &h, &error)) {
    WritePng(actualPath, shot.rgba, shot.width, shot.height);
    return testing::AssertionFailure()
           << reference << ": " << error << " (frame written to " << actualPath
           << "; run with CINDER_UPDATE_REFERENCES=1 to make it the reference)";
  }
  // Must precede the pixel loop, which uses one index for both buffers.
  if (w != shot.width || h != shot.height) {
    WritePng(actualPath, shot.rgba, shot.width, shot.height);
    return testing::AssertionFailure() << name << ": frame " << shot.width << "x" << shot.height
                                       << ", reference " << w << "x" << h;
  }
  std::vector<uint8_t> diff(ref.size(), 0);
  size_t differing = 0;
  int worst = 0;
  for (size_t i = 0; i < ref.size(); i += 4) {
    int d = 0;
    // The pixel's difference is its largest over red, green and blue; alpha is ignored. Widening
    // to int lets the subtraction go negative before abs.
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int{ref[i + c]} - int{shot.rgba[i + c]}));
    worst = std::max(worst, d);
    // Strictly greater: with a tolerance of 8, a difference of 8 still matches and 9 does not.
    bool bad = d > tolerance.perChannel;
    differing += bad;
    // Differing pixels in red, scaled by how much; the rest as a dim copy of the reference.
    diff[i] = bad ? static_cast<uint8_t>(std::min(255, 128 + d)) : ref[i] / 4;
    // With green and blue at 0 the pixel is pure red: a difference of 40 gives red 168, and 127 or
    // more gives 255.
    diff[i + 1] = bad ? 0 : ref[i + 1] / 4;
    diff[i + 2] = bad ? 0 : ref[i + 2] / 4;
    diff[i + 3] = 255;
  }
  // Each pixel counts once, however many channels differ. At 1024 x 768 the default share of 0.002
  // allows 1572 of 786432 pixels.
  const double share = ref.empty() ? 0.0 : static_cast<double>(differing) / (ref.size() / 4);
  if (share <= tolerance.differingShare) return testing::AssertionSuccess();
  const std::string diffPath = (outDir / (name + "-diff.png")).string();
  WritePng(actualPath, shot.rgba, shot.width, shot.height);
  WritePng(diffPath, diff, w, h);
  return testing::AssertionFailure()
         << name << ": " << differing << " pixels (" << share * 100 << " %) differ by more than "
         << tolerance.perChannel << " (worst " << worst << "); frame " << actualPath
         << ", difference " << diffPath;
}
