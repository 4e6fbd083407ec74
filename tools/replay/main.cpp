// cinder-replay <script> [--out DIR] [--device gl|recording] [--keep-frames]
//
// Plays a replay script through the real game code, in the current folder as the game folder, on
// the scripted platform: a fixed frame duration, fixed statistics and the script's inputs. The
// device is the OpenGL one, headless through SDL's offscreen driver (the default; when it cannot
// be had the replay goes on with the recording device and takes no screenshots), or the recording
// device, which needs no GPU. Screenshots go into DIR (the current folder by default). The OpenGL
// device copies each presented frame for reading back only when the script takes a screenshot or
// expects a pixel, or with --keep-frames; otherwise its frames cost what the game's do. Exit code 0
// when the script ran with every expectation met; 1 when a command failed; 2 for a bad command
// line or script.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/decode/png.h"
#include "platform/decode/png_writer.h"
#include "platform/desktop/desktop.h"
#include "testkit/recording_device.h"
#include "testkit/replay_script.h"
#include "testkit/scripted_platform.h"

namespace {

int Usage() {
  std::fprintf(
      stderr,
      "usage: cinder-replay <script> [--out DIR] [--device gl|recording] [--keep-frames]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scriptPath, outDir = ".", device = "gl";
  bool keepFrames = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (arg == "--keep-frames") {
      keepFrames = true;
    } else if (arg == "--device" && i + 1 < argc) {
      device = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && scriptPath.empty()) {
      scriptPath = arg;
    } else {
      return Usage();
    }
  }
  if (scriptPath.empty()) return Usage();
  if (device != "gl" && device != "recording") return Usage();

  ReplayScript script;
  std::string errors;
  if (!LoadReplayScript(scriptPath, &script, &errors)) {
    std::fputs(errors.c_str(), stderr);
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (!std::filesystem::is_directory(outDir, ec)) {
    std::fprintf(stderr, "cinder-replay: cannot make the output folder %s\n", outDir.c_str());
    return 2;
  }

  ScriptedPlatform::DeviceFactory factory;  // none: the platform's recording device
  if (device == "gl") {
    const bool readFrames = keepFrames || ReplayReadsFrames(script);
    factory = [readFrames](const DeviceParams& params) -> std::unique_ptr<GraphicsDevice> {
      std::unique_ptr<GraphicsDevice> gl =
          CreateHeadlessDevice(params.backBufferWidth, params.backBufferHeight, readFrames);
      if (gl) return gl;
      std::fprintf(stderr,
                   "cinder-replay: no headless OpenGL device; playing on the recording device, "
                   "without screenshots\n");
      return std::make_unique<RecordingDevice>(params);
    };
  }
  // Textures decode as in the game, whichever device draws them.
  ScriptedPlatform::SetDefaultPngDecoder(DecodePng);
  ScriptedPlatform platform(factory);
  SetCurrentPlatform(&platform);
  ReplayOptions options;
  options.outDir = outDir;
  options.writePng = WritePng;
  ReplayRunner runner(platform, std::cout, std::cerr, options);
  int status = runner.Run(script);
  SetCurrentPlatform(nullptr);
  std::cout << "cinder-replay: " << runner.passes() << " passes, " << runner.screenshotsWritten()
            << " screenshots written to " << outDir;
  if (runner.screenshotsSkipped() > 0)
    std::cout << ", " << runner.screenshotsSkipped() << " skipped";
  std::cout << "\n";
  return status;
}
