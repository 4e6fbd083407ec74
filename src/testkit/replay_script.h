// Replay scripts: small text files of timed inputs and actions that drive the real game on the
// scripted platform, one command a line, '#' starts a comment. The parser needs no display; the
// runner plays a parsed script through GameStartup / RunLoopPass / GameShutdown with a fixed frame
// duration and fixed statistics, so the same script gives the same frames on every run.
#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class ScriptedPlatform;

enum class ReplayOp {
  FrameMs,      // frame-ms MS: the clock step of every following pass
  Wait,         // wait N: run N passes
  KeyDown,      // key-down VK: the key is held, its key-down message is sent (no character)
  KeyUp,        // key-up VK
  Press,        // press VK: key-down with its character; the key is let go after the next pass
  Type,         // type "text": one character message per byte
  MouseMove,    // mouse-move X Y: the cursor in client pixels (a captured cursor does not move)
  MouseDelta,   // mouse-delta DX DY: relative motion for the next mouse read
  ButtonDown,   // button-down left|right|middle
  ButtonUp,     // button-up left|right|middle
  Click,        // click left|right|middle: held for the next pass, then let go
  ClickButton,  // click-button NAME: the cursor to the centre of a game button, then click left
  ClickPart,    // click-part N: the cursor onto part N of the weapon as last drawn, then click left
  Wheel,        // wheel N: wheel motion in the game's units (one notch is 120)
  Screenshot,   // screenshot NAME.png: the last presented frame as a PNG in the output folder
  Dump,         // dump FIELD...: prints the fields' values
  Expect,       // expect FIELD VALUE: fails the replay unless the field prints as VALUE
  ExpectPixel,  // expect-pixel X Y 0xRRGGBB [TOLERANCE]: a pixel of the last presented frame
  Quit,         // quit: the quit message, as the window's close would send it; the game ends
  Stop,         // stop: end the replay here (shutdown without a quit message)
};

struct ReplayCommand {
  ReplayOp op = ReplayOp::Wait;
  int line = 0;
  int a = 0, b = 0;                 // milliseconds, passes, key code, coordinates, button key
  uint32_t colour = 0;              // expect-pixel: 0xRRGGBB
  int tolerance = 0;                // expect-pixel: largest difference of a channel
  std::string text;                 // typed text, screenshot name
  std::vector<std::string> fields;  // dump: field names; expect: field name and value
};

struct ReplayScript {
  std::string file;
  std::vector<ReplayCommand> commands;
};

// The result of one line: a command, nothing (blank or comment), or an error message.
struct ReplayLine {
  bool hasCommand = false;
  ReplayCommand command;
  std::string error;  // non-empty when the line is malformed
};
ReplayLine ParseReplayLine(std::string_view line);

// Parses a whole script. Every malformed line adds "file:line: message\n" to *errors; the result
// is false when there was any.
bool ParseReplayScript(std::string_view text, const std::string& file, ReplayScript* out,
                       std::string* errors);
// Reads and parses a script file; a file that cannot be read is an error naming it.
bool LoadReplayScript(const std::string& path, ReplayScript* out, std::string* errors);
// Whether the script looks at a presented frame (a screenshot or an expected pixel): only then
// must the device keep a copy of each frame, which costs a light scene about its own drawing.
bool ReplayReadsFrames(const ReplayScript& script);

// A key name or a code ("ESCAPE", "e", "0x1B", "27") as its virtual-key code; 0 when unknown.
int ReplayKeyCode(std::string_view token);
// The character a key types on a US layout (shifted or not); 0 when it types none.
int ReplayKeyCharacter(int virtualKey, bool shift);
// The names dump and expect accept, in the order they are listed.
std::vector<std::string> ReplayFieldNames();
// The buttons click-button knows.
std::vector<std::string> ReplayButtonNames();

struct ReplayOptions {
  std::string outDir = ".";
  // Writes RGBA rows (top row first) as a PNG; screenshots fail without it.
  std::function<bool(const std::string& path, const std::vector<uint8_t>& rgba, int width,
                     int height)>
      writePng;
};

// Plays a script on a scripted platform that is the current platform, in the current folder as
// the game folder: start-up, the commands, shutdown.
class ReplayRunner {
 public:
  ReplayRunner(ScriptedPlatform& platform, std::ostream& out, std::ostream& err,
               ReplayOptions options = {});

  // 0 when the script ran to its end (or the game quit) with every expectation met and every
  // screenshot written; otherwise non-zero, after a message on err naming file and line.
  int Run(const ReplayScript& script);

  int passes() const { return passes_; }
  int screenshotsWritten() const { return screenshots_; }
  int screenshotsSkipped() const { return screenshotsSkipped_; }
  int exitCode() const { return exitCode_; }

 private:
  // One loop pass with the clock and the processor times moved by the frame duration; false when
  // the game ended.
  bool Pass();
  std::string FieldValue(const std::string& name) const;
  bool TakeScreenshot(const ReplayScript& script, const ReplayCommand& c);
  bool CheckPixel(const ReplayScript& script, const ReplayCommand& c);
  void ClickAt(int x, int y);

  ScriptedPlatform& platform_;
  std::ostream& out_;
  std::ostream& err_;
  ReplayOptions options_;
  int frameMs_ = 16;
  int passes_ = 0;
  int screenshots_ = 0;
  int screenshotsSkipped_ = 0;
  int exitCode_ = 0;
  uint64_t cpuTicks_ = 0;
  std::vector<int> releaseKeys_;     // pressed keys let go after the next pass
  std::vector<int> releaseButtons_;  // clicked buttons let go after the next pass
};
