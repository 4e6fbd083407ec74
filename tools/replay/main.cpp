// cinder-replay <script> [--out DIR] [--device recording|gl]
//
// Plays a replay script through the real game code, in the current folder as the game folder, on
// the scripted platform: a fixed frame duration, fixed statistics and the script's inputs.
// Screenshots go into DIR (the current folder by default). Exit code 0 when the script ran with
// every expectation met; 1 when a command failed; 2 for a bad command line or script.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/desktop/png_writer.h"
#include "platform/replay_script.h"
#include "platform/scripted_platform.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: cinder-replay <script> [--out DIR] [--device recording|gl]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scriptPath, outDir = ".", device = "recording";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (arg == "--device" && i + 1 < argc) {
      device = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && scriptPath.empty()) {
      scriptPath = arg;
    } else {
      return Usage();
    }
  }
  if (scriptPath.empty()) return Usage();
  if (device != "recording") {
    std::fprintf(stderr, "cinder-replay: the device '%s' is not available in this build\n",
                 device.c_str());
    return 2;
  }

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

  ScriptedPlatform platform;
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
