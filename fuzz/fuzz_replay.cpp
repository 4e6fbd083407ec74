// The replay script reader on any text: a script either parses, with its commands in line order
// and every argument in its range, or is refused with one "file:line: message" per bad line and
// no commands. Each line parses alone as it did in the script.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/replay_script.h"

namespace {

bool Known(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}

// A screenshot name stays inside the output folder.
bool SafeFileName(const std::string& name) {
  return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

void CheckCommand(const ReplayCommand& c) {
  static const std::vector<std::string> fields = ReplayFieldNames();
  static const std::vector<std::string> buttons = ReplayButtonNames();
  bool ok = true;
  switch (c.op) {
    case ReplayOp::FrameMs:
      ok = c.a >= 0 && c.a <= 10'000;
      break;
    case ReplayOp::Wait:
      ok = c.a >= 0 && c.a <= 10'000'000;
      break;
    case ReplayOp::KeyDown:
    case ReplayOp::KeyUp:
    case ReplayOp::Press:
      ok = c.a >= 1 && c.a <= 254;
      break;
    case ReplayOp::ClickButton:
      ok = Known(buttons, c.text);
      break;
    case ReplayOp::ClickPart:
      ok = c.a >= 0 && c.a <= 126;
      break;
    case ReplayOp::Screenshot:
      ok = SafeFileName(c.text);
      break;
    case ReplayOp::ExpectPixel:
      ok = c.a >= 0 && c.b >= 0 && c.colour <= 0xFFFFFFu && c.tolerance >= 0 && c.tolerance <= 255;
      break;
    case ReplayOp::Dump:
      ok = !c.fields.empty();
      for (const std::string& f : c.fields) ok = ok && Known(fields, f);
      break;
    case ReplayOp::Expect:
      ok = c.fields.size() == 2 && Known(fields, c.fields[0]);
      break;
    default:
      break;
  }
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReplayScript script;
  std::string errors;
  const bool ok = ParseReplayScript(text, "fuzz.replay", &script, &errors);
  if (ok != errors.empty() || (!ok && !script.commands.empty()) || script.file != "fuzz.replay")
    std::abort();

  // Line by line: the same verdict, the same command, the error under its line number.
  size_t start = 0, command = 0, errorAt = 0;
  int line = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++line;
    const ReplayLine alone = ParseReplayLine(text.substr(start, end - start));
    if (!alone.error.empty()) {
      const std::string expected =
          "fuzz.replay:" + std::to_string(line) + ": " + alone.error + "\n";
      if (errors.compare(errorAt, expected.size(), expected) != 0) std::abort();
      errorAt += expected.size();
    } else if (alone.hasCommand && ok) {
      if (command >= script.commands.size()) std::abort();
      const ReplayCommand& c = script.commands[command++];
      if (c.line != line || c.op != alone.command.op || c.a != alone.command.a ||
          c.b != alone.command.b || c.text != alone.command.text ||
          c.fields != alone.command.fields)
        std::abort();
      CheckCommand(c);
    }
    start = end + 1;
  }
  if (errorAt != errors.size() || (ok && command != script.commands.size())) std::abort();
  return 0;
}
