// Reading the 2D drawing back from the recording device: line segments, screen quads and texts,
// each with the details the screens promise (end points, width, colour, corners, flags).
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "state/graphics.h"
#include "state/settings.h"
#include "testkit/recording_device.h"
#include "ui/widgets.h"

struct Segment {
  int x1, y1, x2, y2;
  float width;
  uint32_t colour;
  bool operator==(const Segment&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Segment& s) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "(%d,%d)-(%d,%d) w%g #%08X", s.x1, s.y1, s.x2, s.y2,
                static_cast<double>(s.width), s.colour);
  return os << buffer;
}

// Every line drawn, in order.
inline std::vector<Segment> Segments(const RecordingDevice& device) {
  std::vector<Segment> out;
  for (const RecordedCall* c : device.Find(RecordedCall::LineDraw)) {
    if (c->data.size() != 4) {
      out.push_back({-1, -1, -1, -1, -1, 0});
      continue;
    }
    out.push_back({static_cast<int>(c->data[0]), static_cast<int>(c->data[1]),
                   static_cast<int>(c->data[2]), static_cast<int>(c->data[3]), c->number,
                   c->value});
  }
  return out;
}

// One vertex of a screen quad as drawn.
struct QuadVertex {
  float x, y;
  uint32_t colour;
  float u, v;
};

// The vertices of a recorded screen-space draw (XyzRhw with diffuse, optionally textured).
inline std::vector<QuadVertex> QuadVertices(const RecordedCall& call) {
  bool textured = (call.value & kFvfTex1) != 0;
  size_t stride = textured ? 7 : 5;
  std::vector<QuadVertex> out;
  for (size_t i = 0; i + stride <= call.data.size(); i += stride) {
    QuadVertex v{call.data[i], call.data[i + 1], 0, 0, 0};
    std::memcpy(&v.colour, &call.data[i + 4], 4);
    if (textured) v.u = call.data[i + 5], v.v = call.data[i + 6];
    out.push_back(v);
  }
  return out;
}

// A texture that is only an identity for the recording.
class FakeTexture : public Texture {
 public:
  int Width() const override { return 16; }
  int Height() const override { return 16; }
  bool Empty() const override { return false; }
};

// The graphics globals pointed at a fresh recording device, with the line object and the three
// fonts of the game; put back to none afterwards.
class RecordingScreen {
 public:
  RecordingScreen(int width = 1024, int height = 768) {
    DeviceParams params;
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    device = std::make_unique<RecordingDevice>(params);
    graphicsDevice = device.get();
    AdoptScreenLine(device->CreateLine());
    large = device->CreateFont("Arial", 20, false);
    medium = device->CreateFont("Arial", 16, false);
    small = device->CreateFont("Courier", 10, true);
    fontLarge = large.get();
    fontMedium = medium.get();
    fontSmall = small.get();
    screenWidth = width;
    screenHeight = height;
  }
  ~RecordingScreen() {
    AdoptScreenLine(nullptr);
    fontLarge = fontMedium = fontSmall = nullptr;
    graphicsDevice = nullptr;
  }
  RecordingScreen(const RecordingScreen&) = delete;
  RecordingScreen& operator=(const RecordingScreen&) = delete;

  std::unique_ptr<RecordingDevice> device;
  std::unique_ptr<Font> large, medium, small;
};
