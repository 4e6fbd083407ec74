/*
 * Parses replay scripts and runs them against the game on a scripted platform. Each line is split
 * into tokens and checked into a command, and a script with any bad line yields no commands at
 * all, so the runner can rely on the checks made while parsing. Run starts the game, carries out
 * the commands in order and shuts the game down. Most input commands only change the platform's
 * state; the game sees it when wait or quit runs passes. The dump and expect commands read the
 * game's globals through one table of named fields, as they stand after the last pass.
 */
#include "testkit/replay_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <sstream>

#include "app/game_main.h"
#include "console/console.h"
#include "content/setup.h"
#include "firing/firing.h"
#include "firing/range.h"
#include "firing/shots.h"
#include "model/inventory.h"
#include "model/weapon.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "render/picking.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "testkit/recording_device.h"
#include "testkit/scripted_platform.h"
#include "ui/button.h"

namespace {

// The error texts in ParseReplayLine and LoadReplayScript spell these limits out as numbers, so
// both must change together.
constexpr int kMaxWait = 10'000'000;
constexpr int kMaxFrameMs = 10'000;
constexpr int kMaxCoordinate = 1'000'000;
constexpr size_t kMaxScriptBytes = 4u << 20;
constexpr size_t kMaxNameLength = 100;

// The quoted mark outlives the quotes themselves, so that the parser can tell type "abc" from type
// abc and refuse the second. A quoted text may be empty.
struct Token {
  std::string text;
  bool quoted = false;
};

// Counting the carriage return as space lets scripts with CRLF line ends work, because
// ParseReplayScript cuts lines at the newline alone.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Returns -1 for anything but a hexadecimal digit, which Tokenize uses to decide whether an \x
// escape is complete.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits a line into words and quoted strings, stopping at a '#' outside quotes. In a quoted
// string \\ is one backslash, \" a quote and \xHH the byte HH; every other backslash stands for
// itself, so console commands can be typed as they are.
bool Tokenize(std::string_view line, std::vector<Token>* tokens, std::string* error) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (IsSpace(c)) {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token token;
    if (c == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i];
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        // Both characters of an escape are consumed together, so an escaped quote cannot close the
        // text and an escaped backslash cannot begin another escape. Typed as "\range", the text
        // keeps its backslash, since r is not an escape.
        if (d == '\\' && i + 1 < line.size()) {
          char e = line[i + 1];
          if (e == '\\' || e == '"') {
            token.text += e;
            i += 2;
            continue;
          }
          // Needs two hexadecimal digits after the x. With them \x41 becomes the single byte 'A';
          // without them the backslash is kept and the rest is read as plain text.
          if (e == 'x' && i + 3 < line.size() && HexDigit(line[i + 2]) >= 0 &&
              HexDigit(line[i + 3]) >= 0) {
            token.text += static_cast<char>(HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3]));
            i += 4;
            continue;
          }
        }
        token.text += d;
        ++i;
      }
      if (!closed) {
        *error = "the quoted text has no closing quote";
        return false;
      }
      // Text glued to a closing quote is refused, so "ab"c is an error, while a comment may follow
      // at once, as in "ab"#note.
      if (i < line.size() && !IsSpace(line[i]) && line[i] != '#') {
        *error = "a closing quote must end its word";
        return false;
      }
    } else {
      // A word also ends at '#', so wait 5#note gives the words wait and 5. The outer loop then
      // meets the '#' and stops.
      while (i < line.size() && !IsSpace(line[i]) && line[i] != '#') {
        if (line[i] == '"') {
          *error = "a quote in the middle of a word";
          return false;
        }
        token.text += line[i++];
      }
    }
    tokens->push_back(std::move(token));
  }
  return true;
}

// Changes only the ASCII letters and does not depend on the locale, so names match in the same way
// on every machine.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// A whole word as a number: decimal with an optional minus sign, or hexadecimal after 0x.
bool ParseNumber(std::string_view s, int64_t* out) {
  if (s.empty()) return false;
  bool negative = false;
  if (s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  int base = 10;
  // The prefix counts only when something follows it: a bare 0x stays decimal and fails below,
  // because parsing stops at the x.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // Eighteen decimal digits always fit in 64 bits. Eighteen hexadecimal digits may not, and
  // from_chars then reports an error, which refuses the word.
  if (s.empty() || s.size() > 18) return false;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  // The end must be reached as well, so 12ab is refused instead of being read as 12.
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  *out = negative ? -value : value;
  return true;
}

// Leaves *out alone on failure. The bounds are inclusive and must themselves fit an int, since the
// value is narrowed after the check.
bool ParseRange(std::string_view s, int64_t lo, int64_t hi, int* out) {
  int64_t v = 0;
  if (!ParseNumber(s, &v) || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

struct KeyName {
  const char* name;
  int code;
};

// Names are in lower case because ReplayKeyCode lowers the token before comparing. Several names
// may share one code. Letters, digits and function keys are missing here because ReplayKeyCode
// works them out.
constexpr KeyName kKeyNames[] = {
    {"escape", 0x1B},   {"esc", 0x1B},    {"enter", 0x0D},     {"return", 0x0D},
    {"space", 0x20},    {"tab", 0x09},    {"backspace", 0x08}, {"shift", 0x10},
    {"lshift", 0xA0},   {"rshift", 0xA1}, {"control", 0x11},   {"ctrl", 0x11},
    {"lcontrol", 0xA2}, {"lctrl", 0xA2},  {"rcontrol", 0xA3},  {"rctrl", 0xA3},
    {"alt", 0x12},      {"left", 0x25},   {"up", 0x26},        {"right", 0x27},
    {"down", 0x28},     {"insert", 0x2D}, {"delete", 0x2E},    {"home", 0x24},
    {"end", 0x23},      {"pageup", 0x21}, {"pagedown", 0x22},  {"semicolon", 0xBA},
    {"equals", 0xBB},   {"comma", 0xBC},  {"minus", 0xBD},     {"period", 0xBE},
    {"slash", 0xBF},    {"grave", 0xC0},  {"lbracket", 0xDB},  {"backslash", 0xDC},
    {"rbracket", 0xDD}, {"quote", 0xDE},
};

// Mouse buttons share the number range of the key codes, so a numeric code could name one. The key
// commands use this to refuse it.
bool IsMouseButtonCode(int vk) {
  return vk == key::kLeftMouse || vk == key::kRightMouse || vk == key::kMiddleMouse;
}

// Zero stands for an unknown name, and the caller turns it into an error.
int ButtonCode(std::string_view s) {
  std::string l = Lower(s);
  if (l == "left") return key::kLeftMouse;
  if (l == "right") return key::kRightMouse;
  if (l == "middle") return key::kMiddleMouse;
  return 0;
}

// --- dump fields ---

struct FieldContext {
  // Carries what a field may need beyond the game's globals. The reference is only borrowed for
  // the one call that reads the field.
  ScriptedPlatform& platform;
  int passes;
};

std::string Bool(bool b) {
  return b ? "true" : "false";
}
std::string Int(int64_t v) {
  return std::to_string(v);
}
// At most six significant digits, and expect compares this text: 0.5 shows as 0.5, 2.0 as 2 and
// 1234567 as 1.23457e+06.
std::string Real(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

// A plain function pointer is enough because the lambdas in the table capture nothing; what they
// need comes in through the context.
struct Field {
  const char* name;
  std::string (*get)(const FieldContext&);
};

// The single list behind dump, expect and ReplayFieldNames: a new entry here reaches all three.
// Values are read when the function is called, not when the script is parsed.
const Field kFields[] = {
    {"gamePhase", [](const FieldContext&) { return Int(GameState.gamePhase); }},
    {"phaseChanged", [](const FieldContext&) { return Bool(GameState.phaseChanged); }},
    {"setupPass", [](const FieldContext&) { return Bool(GameState.setupPass); }},
    {"consoleOpen", [](const FieldContext&) { return Bool(GameState.consoleOpen); }},
    {"pauseOpen", [](const FieldContext&) { return Bool(GameState.pauseOpen); }},
    {"menuOpen", [](const FieldContext&) { return Bool(GameState.menuOpen); }},
    {"menuPage", [](const FieldContext&) { return Int(GameState.menuPage); }},
    {"cursorX", [](const FieldContext&) { return Int(FrameInput.cursorX); }},
    {"cursorY", [](const FieldContext&) { return Int(FrameInput.cursorY); }},
    {"leftButton", [](const FieldContext&) { return Int(FrameInput.leftButton); }},
    {"rightButton", [](const FieldContext&) { return Int(FrameInput.rightButton); }},
    {"middleButton", [](const FieldContext&) { return Int(FrameInput.middleButton); }},
    {"mouseDeltaX", [](const FieldContext&) { return Int(FrameInput.mouseDeltaX); }},
    {"mouseDeltaY", [](const FieldContext&) { return Int(FrameInput.mouseDeltaY); }},
    {"mouseWheel", [](const FieldContext&) { return Int(FrameInput.mouseWheel); }},
    {"shiftDown", [](const FieldContext&) { return Bool(FrameInput.shiftDown); }},
    {"FrameStep", [](const FieldContext&) { return Real(FrameStep); }},
    {"mouseCaptured", [](const FieldContext& c) { return Bool(c.platform.mouseCaptured()); }},
    {"clockMs", [](const FieldContext& c) { return Int(c.platform.ClockMs()); }},
    {"pass", [](const FieldContext& c) { return Int(c.passes); }},
    {"consoleLine", [](const FieldContext&) { return Console.consoleLine; }},
    {"money", [](const FieldContext&) { return Int(PlayerItems.money); }},
    {"usedSlots", [](const FieldContext&) { return Int(PlayerItems.PlayerInventory.usedSlots); }},
    {"partItems",
     [](const FieldContext&) {
       return Int(static_cast<int64_t>(PlayerItems.partSlotIndices.size()));
     }},
    {"parts",
     [](const FieldContext&) { return Int(static_cast<int64_t>(playerWeapon.parts.size())); }},
    {"selectedPart", [](const FieldContext&) { return Int(playerWeapon.selectedPart); }},
    {"freeSlots",
     [](const FieldContext&) { return Int(static_cast<int64_t>(SlotChoice.freeSlots.size())); }},
    {"shots", [](const FieldContext&) { return Int(static_cast<int64_t>(Shots.shots.size())); }},
    {"range", [](const FieldContext&) { return Bool(rangeEnabled); }},
    {"rangeHits",
     [](const FieldContext&) {
       // Adds up the hits of all channel readouts, so the field shows one total.
       int64_t hits = 0;
       for (const ChannelReadout& r : RangeState.rangeReadout) hits += r.hits;
       return Int(hits);
     }},
    {"roundScore", [](const FieldContext&) { return Int(RangeState.roundScore); }},
    {"roundRunning", [](const FieldContext&) { return Bool(RangeState.roundRunning); }},
    {"roundBest",
     [](const FieldContext&) { return Int(RoundBestOf(RoundBuildHash(playerWeapon))); }},
    {"playerModel", [](const FieldContext&) { return Int(FiringState.playerModel); }},
    {"playerX", [](const FieldContext&) { return Real(Camera.playerPosition.x); }},
    {"playerY", [](const FieldContext&) { return Real(Camera.playerPosition.y); }},
    {"playerZ", [](const FieldContext&) { return Real(Camera.playerPosition.z); }},
};

// Field names must match in case, unlike command and key names. The pointer refers to the static
// table and stays valid.
const Field* FindField(std::string_view name) {
  for (const Field& f : kFields)
    if (name == f.name) return &f;
  return nullptr;
}

// The part the workshop's pick would find under (x, y): the nearest hit, the later part on a tie,
// with the ray origin the weapon drawing uses. -1 when none.
int PartPickedAt(int x, int y) {
  const size_t count = std::min(playerWeapon.parts.size(), kMaxWeaponParts);
  Vec3 origin = Camera.cameraEye;
  // An index past the parts means that nothing is selected, and the origin stays at the camera's
  // eye. Otherwise it moves by the selected part's position, and the distances below are measured
  // from there.
  if (playerWeapon.selectedPart < playerWeapon.parts.size())
    origin = origin + playerWeapon.parts[playerWeapon.selectedPart].worldPos;
  float best = 100000.0f;
  int picked = -1;
  for (size_t i = 0; i < count; ++i) {
    float d = PickSubset(playerWeapon.parts[i].subset, origin, static_cast<float>(screenWidth),
                         static_cast<float>(screenHeight), x, y,
                         PartWorldMatrix(playerWeapon, static_cast<uint32_t>(i)));
    // A distance of 0 counts as no hit. The <= lets a later part win a tie: if parts 2 and 5 are
    // both hit at 3.5, the result is 5.
    if (d != 0.0f && d <= best) {
      best = d;
      picked = static_cast<int>(i);
    }
  }
  return picked;
}

// A screen point where the workshop's pick finds part index of the player's weapon, as the
// current camera shows it: the centres of the part's triangles, largest on screen first, are
// tried in turn.
bool ScreenPointOfPart(uint32_t index, int* x, int* y) {
  // Fails without touching *x and *y when the index is out of range or the parts mesh is not
  // loaded. PartPickedAt looks at no more than kMaxWeaponParts parts, so a higher index could not
  // be found by it.
  if (index >= playerWeapon.parts.size() || index >= kMaxWeaponParts || !weaponPartsMesh)
    return false;
  const MeshData& mesh = weaponPartsMesh->Data();
  const uint32_t subset = playerWeapon.parts[index].subset;
  const Matrix world = PartWorldMatrix(playerWeapon, index);
  Viewport viewport;
  viewport.width = screenWidth;
  viewport.height = screenHeight;
  struct Candidate {
    float area;
    int x, y;
  };
  std::vector<Candidate> candidates;
  // Triangle t has its subset in attributes[t] and its corners in indices[3t] to indices[3t + 2].
  // The second condition stops before a triangle whose indices are incomplete.
  for (size_t t = 0; t < mesh.attributes.size() && 3 * t + 2 < mesh.indices.size(); ++t) {
    if (mesh.attributes[t] != subset) continue;
    Vec3 p[3];
    bool visible = true;
    for (int k = 0; k < 3; ++k) {
      uint32_t v = mesh.indices[3 * t + k];
      // An index past the vertices ends the whole search, as the mesh data cannot be relied on.
      if (v >= mesh.vertices.size()) return false;
      p[k] = Vec3Project(mesh.vertices[v].position, viewport, Camera.projectionMatrix,
                         Camera.viewMatrix, world);
      // Written as a negation so that a NaN depth also counts as not visible. One corner outside
      // the depth range is enough to drop the triangle.
      if (!(p[k].z >= 0 && p[k].z <= 1)) visible = false;
    }
    if (!visible) continue;
    // Half the cross product of two edges: the corners (0, 0), (10, 0) and (0, 10) give 50. The
    // absolute value makes the winding irrelevant.
    float area =
        std::abs((p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y)) / 2;
    Vec3 centre = (p[0] + p[1] + p[2]) * (1.0f / 3.0f);
    // A triangle seen edge-on has no area and is left out, as is one whose centre lies off the
    // screen. The centre is cut to whole pixels because the pick takes integers.
    if (area > 0 && centre.x >= 0 && centre.y >= 0 && centre.x < screenWidth &&
        centre.y < screenHeight)
      candidates.push_back({area, static_cast<int>(centre.x), static_cast<int>(centre.y)});
  }
  // The stable sort keeps triangles of equal area in mesh order, so the same view tries them in
  // the same order.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& l, const Candidate& r) { return l.area > r.area; });
  // Each try runs a pick over the weapon's parts, so the number is capped. A part visible only
  // through smaller triangles beyond the first 200 is reported as not found.
  constexpr size_t kMaxTries = 200;
  for (size_t i = 0; i < candidates.size() && i < kMaxTries; ++i) {
    // The centre may be covered by another part, or rounding may have moved it off the triangle,
    // so the point counts only if the pick really returns this part.
    if (PartPickedAt(candidates[i].x, candidates[i].y) == static_cast<int>(index)) {
      *x = candidates[i].x;
      *y = candidates[i].y;
      return true;
    }
  }
  return false;
}

// The allowed characters leave out both slashes and the colon, so the name stays a single file
// inside the output folder. The shortest name accepted has one character before the extension, as
// in a.png.
bool ValidScreenshotName(const std::string& name) {
  if (name.size() < 5 || name.size() > kMaxNameLength) return false;
  if (Lower(name.substr(name.size() - 4)) != ".png") return false;
  if (name[0] == '.' || name[0] == '-') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// Returns 0 for an unknown key. A token that starts with a digit is taken as a code, so 5 means
// code 5, while the key with the digit 5 is written digit5.
int ReplayKeyCode(std::string_view token) {
  int64_t number = 0;
  if (!token.empty() && token[0] >= '0' && token[0] <= '9') {
    if (ParseNumber(token, &number) && number >= 1 && number <= 254)
      return static_cast<int>(number);
    return 0;
  }
  std::string l = Lower(token);
  if (l.size() == 1 && l[0] >= 'a' && l[0] <= 'z') return 'A' + (l[0] - 'a');
  for (const KeyName& k : kKeyNames)
    if (l == k.name) return k.code;
  // The code of a digit key equals its ASCII character, so the last character is returned as it
  // is.
  if (l.size() == 6 && l.compare(0, 5, "digit") == 0 && l[5] >= '0' && l[5] <= '9') return l[5];
  // A lone f was already returned as a letter. Only f1 to f12 pass: f13 is out of range, and the
  // test on the second character refuses spellings such as f05.
  if (l.size() >= 2 && l[0] == 'f') {
    int n = 0;
    if (ParseRange(std::string_view(l).substr(1), 1, 12, &n) && l[1] != '0')
      return key::FunctionKey(n);
  }
  return 0;
}

// Gives the character a key would type on a US keyboard, or 0 for a key that types none, such as
// an arrow. Letters and digits have codes equal to their capital and digit characters, which the
// first two tests use.
int ReplayKeyCharacter(int vk, bool shift) {
  if (vk >= 'A' && vk <= 'Z') return shift ? vk : vk - 'A' + 'a';
  // The string holds the shifted characters in the order of the digits 0 to 9, so shift with 2
  // takes index 2, the '@'.
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
  switch (vk) {
    case key::kSpace:
      return ' ';
    case key::kEnter:
      return 13;
    case key::kEscape:
      return 27;
    case key::kBackspace:
      return 8;
    case key::kTab:
      return 9;
    case 0xBA:
      return shift ? ':' : ';';
    case 0xBB:
      return shift ? '+' : '=';
    case 0xBC:
      return shift ? '<' : ',';
    case 0xBD:
      return shift ? '_' : '-';
    case 0xBE:
      return shift ? '>' : '.';
    case 0xBF:
      return shift ? '?' : '/';
    case 0xC0:
      return shift ? '~' : '`';
    case 0xDB:
      return shift ? '{' : '[';
    case 0xDC:
      return shift ? '|' : '\\';
    case 0xDD:
      return shift ? '}' : ']';
    case 0xDE:
      return shift ? '"' : '\'';
    default:
      return 0;
  }
}

std::vector<std::string> ReplayButtonNames() {
  std::vector<std::string> names;
  for (const ScreenButton* b : ButtonTable()) names.emplace_back(b->name);
  return names;
}

std::vector<std::string> ReplayFieldNames() {
  std::vector<std::string> names;
  for (const Field& f : kFields) names.emplace_back(f.name);
  return names;
}

// There are three results: a command with hasCommand set, an error text, or neither for a blank
// line or a comment. On an error the command may be half filled in, so callers must test error or
// hasCommand first.
ReplayLine ParseReplayLine(std::string_view line) {
  ReplayLine result;
  std::vector<Token> tokens;
  if (!Tokenize(line, &tokens, &result.error)) return result;
  if (tokens.empty()) return result;
  if (tokens[0].quoted) {
    result.error = "a line must start with a command";
    return result;
  }
  const std::string name = Lower(tokens[0].text);
  const size_t args = tokens.size() - 1;
  ReplayCommand& c = result.command;
  // Returns a copy of the result, so a branch can report and leave in one statement. hasCommand is
  // still false at that point in each use.
  auto fail = [&](const std::string& message) {
    result.error = "'" + name + "' " + message;
    return result;
  };
  // Every argument but type's text is a plain word.
  for (size_t i = 1; i < tokens.size(); ++i)
    if (tokens[i].quoted && name != "type" && !(name == "expect" && i == 2))
      return fail("takes no quoted text");

  // Shared by key-down, key-up and press. It returns a finished result, so these commands never
  // reach the hasCommand line at the end of the function.
  auto keyCommand = [&](ReplayOp op) {
    if (args != 1) return fail("needs one key: a name (ESCAPE, E, F6...) or a code (0x1B, 27)");
    c.op = op;
    c.a = ReplayKeyCode(tokens[1].text);
    if (c.a == 0) return fail("does not know the key '" + tokens[1].text + "'");
    if (IsMouseButtonCode(c.a)) return fail("takes keys; mouse buttons use button-down/button-up");
    result.hasCommand = true;
    return result;
  };
  auto buttonCommand = [&](ReplayOp op) {
    // The count is tested first, so tokens[1] is read only when it exists. The same order guards
    // the token accesses in the other commands.
    if (args != 1 || (c.a = ButtonCode(tokens[1].text)) == 0)
      return fail("needs one button: left, right or middle");
    c.op = op;
    result.hasCommand = true;
    return result;
  };
  auto pairCommand = [&](ReplayOp op, const char* what) {
    if (args != 2 || !ParseRange(tokens[1].text, -kMaxCoordinate, kMaxCoordinate, &c.a) ||
        !ParseRange(tokens[2].text, -kMaxCoordinate, kMaxCoordinate, &c.b))
      return fail(std::string("needs two whole numbers ") + what + " (-1000000 to 1000000)");
    c.op = op;
    result.hasCommand = true;
    return result;
  };

  if (name == "frame-ms") {
    if (args != 1 || !ParseRange(tokens[1].text, 0, kMaxFrameMs, &c.a))
      return fail("needs one number of milliseconds (0 to 10000)");
    c.op = ReplayOp::FrameMs;
  } else if (name == "wait") {
    if (args != 1 || !ParseRange(tokens[1].text, 0, kMaxWait, &c.a))
      return fail("needs one number of passes (0 to 10000000)");
    c.op = ReplayOp::Wait;
  } else if (name == "key-down") {
    return keyCommand(ReplayOp::KeyDown);
  } else if (name == "key-up") {
    return keyCommand(ReplayOp::KeyUp);
  } else if (name == "press") {
    return keyCommand(ReplayOp::Press);
  } else if (name == "type") {
    // The quotes are required so that spaces and '#' can be part of the text; an empty text is
    // accepted.
    if (args != 1 || !tokens[1].quoted) return fail("needs one quoted text, as in type \"abc\"");
    c.op = ReplayOp::Type;
    c.text = tokens[1].text;
  } else if (name == "mouse-move") {
    return pairCommand(ReplayOp::MouseMove, "X Y");
  } else if (name == "mouse-delta") {
    return pairCommand(ReplayOp::MouseDelta, "DX DY");
  } else if (name == "button-down") {
    return buttonCommand(ReplayOp::ButtonDown);
  } else if (name == "button-up") {
    return buttonCommand(ReplayOp::ButtonUp);
  } else if (name == "click") {
    return buttonCommand(ReplayOp::Click);
  } else if (name == "click-button") {
    if (args != 1) return fail("needs one button name, as in click-button resumeButton");
    // Checked here so that a wrong name is reported with its line before the game starts. Run
    // looks the button up again and uses the result without a test.
    if (!FindButton(tokens[1].text))
      return fail("does not know the button '" + tokens[1].text + "'");
    c.op = ReplayOp::ClickButton;
    c.text = tokens[1].text;
  } else if (name == "click-part") {
    if (args != 1 || !ParseRange(tokens[1].text, 0, 126, &c.a))
      return fail("needs one part index (0 to 126)");
    c.op = ReplayOp::ClickPart;
  } else if (name == "wheel") {
    if (args != 1 || !ParseRange(tokens[1].text, -kMaxCoordinate, kMaxCoordinate, &c.a))
      return fail("needs one whole number (120 is one notch away from the player)");
    c.op = ReplayOp::Wheel;
  } else if (name == "screenshot") {
    if (args != 1 || !ValidScreenshotName(tokens[1].text))
      return fail("needs one file name ending in .png, made of letters, digits, '-', '_' and '.'");
    c.op = ReplayOp::Screenshot;
    c.text = tokens[1].text;
  } else if (name == "expect-pixel") {
    int64_t colour = 0;
    // The length test asks for exactly six characters after 0x. The test for a negative colour is
    // needed because 0x-12345 also has eight characters and parses as a number.
    if ((args != 3 && args != 4) || !ParseRange(tokens[1].text, 0, 65535, &c.a) ||
        !ParseRange(tokens[2].text, 0, 65535, &c.b) || tokens[3].text.size() != 8 ||
        Lower(tokens[3].text).compare(0, 2, "0x") != 0 || !ParseNumber(tokens[3].text, &colour) ||
        colour < 0 || (args == 4 && !ParseRange(tokens[4].text, 0, 255, &c.tolerance)))
      return fail("needs X Y 0xRRGGBB and an optional tolerance (0 to 255)");
    c.op = ReplayOp::ExpectPixel;
    c.colour = static_cast<uint32_t>(colour);
  } else if (name == "dump" || name == "expect") {
    if (name == "dump" && args == 0) return fail("needs at least one field");
    if (name == "expect" && args != 2) return fail("needs a field and the value it must show");
    // For expect only the first argument is a field name; the second is the value to compare with
    // and is not looked up.
    size_t names = name == "dump" ? args : 1;
    for (size_t i = 1; i <= names; ++i)
      if (!FindField(tokens[i].text))
        return fail("does not know the field '" + tokens[i].text + "'");
    c.op = name == "dump" ? ReplayOp::Dump : ReplayOp::Expect;
    // For expect this leaves the field name in fields[0] and the expected text in fields[1], which
    // is how Run reads them.
    for (size_t i = 1; i < tokens.size(); ++i) c.fields.push_back(tokens[i].text);
  } else if (name == "quit" || name == "stop") {
    if (args != 0) return fail("takes nothing after it");
    c.op = name == "quit" ? ReplayOp::Quit : ReplayOp::Stop;
  } else {
    result.error = "unknown command '" + tokens[0].text + "'";
    return result;
  }
  result.hasCommand = true;
  return result;
}

// Goes on after a bad line, so one call reports them all, each with file and line. Messages are
// appended to *errors, which must therefore not be null.
bool ParseReplayScript(std::string_view text, const std::string& file, ReplayScript* out,
                       std::string* errors) {
  out->file = file;
  out->commands.clear();
  bool ok = true;
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack a newline. A newline at the very end does not produce another, empty
    // line, because start then equals the text's size.
    if (end == std::string_view::npos) end = text.size();
    ++lineNumber;
    ReplayLine line = ParseReplayLine(text.substr(start, end - start));
    if (!line.error.empty()) {
      ok = false;
      *errors += file + ":" + std::to_string(lineNumber) + ": " + line.error + "\n";
    } else if (line.hasCommand) {
      // Stored with the command because blank and comment lines leave no command, so its place in
      // the list does not give the line.
      line.command.line = lineNumber;
      out->commands.push_back(std::move(line.command));
    }
    start = end + 1;
  }
  // A script with any error must not run in part, so the good commands are dropped too.
  if (!ok) out->commands.clear();
  return ok;
}

bool LoadReplayScript(const std::string& path, ReplayScript* out, std::string* errors) {
  out->file = path;
  out->commands.clear();
  std::error_code ec;
  // Tested first because on some systems a stream opens on a directory without an error. The form
  // with an error code does not throw.
  if (!std::filesystem::is_regular_file(path, ec)) {
    *errors += path + ": cannot read the replay script (no such file)\n";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *errors += path + ": cannot read the replay script\n";
    return false;
  }
  std::string text;
  char buffer[65536];
  // A short last block makes read fail although bytes arrived, so gcount decides as well. A file
  // of 70000 bytes comes as 65536 and then 4464, and the next try delivers nothing and ends the
  // loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    // Tested after every block, so an oversized file is given up at most one buffer past the limit
    // instead of being read whole.
    if (text.size() > kMaxScriptBytes) {
      *errors += path + ": the replay script is larger than 4 MiB\n";
      return false;
    }
  }
  return ParseReplayScript(text, path, out, errors);
}

// --- runner ---

ReplayRunner::ReplayRunner(ScriptedPlatform& platform, std::ostream& out, std::ostream& err,
                           ReplayOptions options)
    : platform_(platform), out_(out), err_(err), options_(std::move(options)) {}

// The question mark is only a fallback: the parser refuses scripts that name an unknown field.
std::string ReplayRunner::FieldValue(const std::string& name) const {
  const Field* f = FindField(name);
  if (!f) return "?";
  return f->get(FieldContext{platform_, passes_});
}

// One turn of the game's loop. Clock and processor figures move first, so that the game sees them
// in this pass; releases come after it, so a press or click is held for one pass. Returns false
// once the loop has ended.
bool ReplayRunner::Pass() {
  // A recording device keeps every call: only the last pass's are kept.
  if (auto* recording = dynamic_cast<RecordingDevice*>(graphicsDevice)) recording->ClearCalls();
  platform_.AdvanceClock(frameMs_);
  // The processor figures of a four-processor machine on which the game takes a quarter of the
  // time: the debug overlay shows the same figures on every run.
  cpuTicks_ += static_cast<uint64_t>(frameMs_) * 10000u;
  // A tick is a ten-thousandth of a millisecond, so a pass of 16 ms adds 160000. Idle and kernel
  // each grow by 480000 and user by 160000; with idle time counted inside kernel time, the process
  // has 160000 of 640000, a quarter.
  CpuTimes times;
  times.systemIdle = cpuTicks_ * 3;
  times.systemKernel = cpuTicks_ * 3;
  times.systemUser = cpuTicks_;
  times.processUser = cpuTicks_;
  platform_.SetCpuTimes(times);
  bool alive = RunLoopPass();
  ++passes_;
  for (int vk : releaseKeys_) platform_.ReleaseKey(vk);
  releaseKeys_.clear();
  for (int vk : releaseButtons_) platform_.SetKeyHeld(vk, false);
  releaseButtons_.clear();
  return alive;
}

// Only sets the state: the click happens in the next pass, after which Pass lets the button go. A
// script needs a wait after it.
void ReplayRunner::ClickAt(int x, int y) {
  platform_.SetCursor(x, y);
  platform_.SetKeyHeld(key::kLeftMouse, true);
  releaseButtons_.push_back(key::kLeftMouse);
}

// Answers from the script alone, so a caller can choose a device that can read its frames before
// the run starts.
bool ReplayReadsFrames(const ReplayScript& script) {
  for (const ReplayCommand& c : script.commands)
    if (c.op == ReplayOp::Screenshot || c.op == ReplayOp::ExpectPixel) return true;
  return false;
}

// A device that cannot read frames is not a failure: the screenshot is counted as skipped and the
// run goes on. Only a missing or failing PNG writer returns false.
bool ReplayRunner::TakeScreenshot(const ReplayScript& script, const ReplayCommand& c) {
  const std::string where = script.file + ":" + std::to_string(c.line) + ": ";
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  if (!graphicsDevice || !graphicsDevice->ReadFrame(&rgba, &width, &height)) {
    err_ << where << "screenshot " << c.text
         << " skipped: this graphics device cannot read its frames\n";
    ++screenshotsSkipped_;
    return true;
  }
  std::string path = (std::filesystem::path(options_.outDir) / c.text).string();
  if (!options_.writePng || !options_.writePng(path, rgba, width, height)) {
    err_ << where << "cannot write the screenshot " << path << "\n";
    return false;
  }
  ++screenshots_;
  out_ << "pass " << passes_ << ": screenshot " << path << "\n";
  return true;
}

bool ReplayRunner::CheckPixel(const ReplayScript& script, const ReplayCommand& c) {
  const std::string where = script.file + ":" + std::to_string(c.line) + ": ";
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  if (!graphicsDevice || !graphicsDevice->ReadFrame(&rgba, &width, &height)) {
    err_ << where << "expect-pixel skipped: this graphics device cannot read its frames\n";
    return true;
  }
  // Only the upper bounds are tested, as the parser lets no negative coordinate through. The size
  // test makes sure the buffer holds four bytes for each pixel before it is indexed.
  if (c.a >= width || c.b >= height ||
      rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    err_ << where << "pixel (" << c.a << ", " << c.b << ") is outside the " << width << " x "
         << height << " frame\n";
    return false;
  }
  // Rows lie one after the other with four bytes a pixel: in a frame 100 wide, pixel (2, 1) starts
  // at byte (1 * 100 + 2) * 4 = 408.
  const uint8_t* p =
      &rgba[(static_cast<size_t>(c.b) * static_cast<size_t>(width) + static_cast<size_t>(c.a)) * 4];
  const int want[3] = {static_cast<int>((c.colour >> 16) & 0xFF),
                       static_cast<int>((c.colour >> 8) & 0xFF), static_cast<int>(c.colour & 0xFF)};
  bool ok = true;
  // The tolerance applies to each channel by itself and alpha is ignored. With 128 wanted and a
  // tolerance of 2, values from 126 to 130 pass.
  for (int k = 0; k < 3; ++k)
    if (std::abs(p[k] - want[k]) > c.tolerance) ok = false;
  if (!ok) {
    char found[16], expected[16];
    std::snprintf(found, sizeof found, "0x%02X%02X%02X", p[0], p[1], p[2]);
    std::snprintf(expected, sizeof expected, "0x%06X", c.colour & 0xFFFFFFu);
    err_ << where << "pixel (" << c.a << ", " << c.b << ") is " << found << ", expected "
         << expected << " within " << c.tolerance << " (after pass " << passes_ << ")\n";
  }
  return ok;
}

// Returns 0 when the script ran without a failure and 1 otherwise; the game's own exit code is
// kept apart in exitCode_. The first failure ends the script.
int ReplayRunner::Run(const ReplayScript& script) {
  // Everything a previous run left behind is cleared, so that one runner can run several scripts.
  passes_ = screenshots_ = screenshotsSkipped_ = exitCode_ = 0;
  frameMs_ = 16;
  cpuTicks_ = 0;
  releaseKeys_.clear();
  releaseButtons_.clear();
  // Fixed figures, set before the game starts, so they do not vary with the machine the test runs
  // on.
  platform_.SetFigures(8ull << 30, 64u << 20);
  if (!GameStartup()) {
    err_ << script.file << ": the game did not start\n";
    return 1;
  }
  int status = 0;
  bool running = true;
  bool gameEnded = false;
  int64_t motionX = 0, motionY = 0, wheel = 0;  // motion for the next pass, kept in range
  // Hands over the motion collected since the last pass as one movement: mouse-delta 5 0 and
  // mouse-delta 3 0 before a wait arrive as 8. The sums are 64 bits wide and are clamped to the
  // int range only here.
  auto flushMotion = [&] {
    auto clamp = [](int64_t v) {
      return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
    };
    if (motionX || motionY || wheel)
      platform_.MoveMouse(clamp(motionX), clamp(motionY), clamp(wheel));
    motionX = motionY = wheel = 0;
  };
  size_t i = 0;
  for (; i < script.commands.size() && running && status == 0; ++i) {
    const ReplayCommand& c = script.commands[i];
    const std::string where = script.file + ":" + std::to_string(c.line) + ": ";
    switch (c.op) {
      case ReplayOp::FrameMs:
        frameMs_ = c.a;
        break;
      case ReplayOp::Wait:
        // Motion goes out before the first pass only, since flushing clears the sums and later
        // turns find nothing to send. A wait of 0 runs no pass and leaves the motion pending.
        for (int n = 0; n < c.a && running; ++n) {
          flushMotion();
          running = Pass();
        }
        gameEnded = !running;
        break;
      case ReplayOp::KeyDown:
        // Unlike press, this sends no character and the key stays held until a key-up names it.
        platform_.PressKey(c.a, 0);
        break;
      case ReplayOp::KeyUp:
        platform_.ReleaseKey(c.a);
        break;
      case ReplayOp::Press:
        // The character depends on whether shift is held at this moment, so key-down shift before
        // press a gives 'A'.
        platform_.PressKey(c.a, ReplayKeyCharacter(c.a, platform_.IsKeyHeld(key::kShift)));
        releaseKeys_.push_back(c.a);
        break;
      case ReplayOp::Type:
        platform_.TypeText(c.text);
        break;
      case ReplayOp::MouseMove:
        platform_.SetCursorInWindow(c.a, c.b);
        break;
      case ReplayOp::MouseDelta:
        motionX += c.a;
        motionY += c.b;
        break;
      case ReplayOp::Wheel:
        wheel += c.a;
        break;
      case ReplayOp::ButtonDown:
        platform_.SetKeyHeld(c.a, true);
        break;
      case ReplayOp::ButtonUp:
        platform_.SetKeyHeld(c.a, false);
        break;
      case ReplayOp::Click:
        platform_.SetKeyHeld(c.a, true);
        releaseButtons_.push_back(c.a);
        break;
      case ReplayOp::ClickButton: {
        const Button* b = FindButton(c.text);
        // Only a warning: the click is still made.
        if (platform_.mouseCaptured())
          err_ << where << "the cursor is captured: the click on " << c.text
               << " lands where the cursor is\n";
        // The middle of the button lies half its width right of x and half its height above y: at
        // x 100, y 300 and 80 x 40 it is (140, 280).
        ClickAt(static_cast<int>(b->x + b->width / 2.0f),
                static_cast<int>(b->y - b->height / 2.0f));
        break;
      }
      case ReplayOp::ClickPart: {
        int x = 0, y = 0;
        // Worked out from the camera and weapon as they are now, so a change made by earlier input
        // counts only if a pass has run since.
        if (!ScreenPointOfPart(static_cast<uint32_t>(c.a), &x, &y)) {
          err_ << where << "part " << c.a
               << " of the weapon cannot be clicked: it is not on the screen or lies hidden\n";
          status = 1;
          break;
        }
        if (platform_.mouseCaptured())
          err_ << where << "the cursor is captured: the click on part " << c.a
               << " lands where the cursor is\n";
        ClickAt(x, y);
        break;
      }
      case ReplayOp::Screenshot:
        if (!TakeScreenshot(script, c)) status = 1;
        break;
      case ReplayOp::Dump: {
        out_ << "pass " << passes_ << ":";
        for (const std::string& f : c.fields) {
          out_ << " " << f << "=";
          // The console line may hold spaces, so it is quoted to keep the fields of the output
          // apart.
          if (f == "consoleLine")
            out_ << '"' << FieldValue(f) << '"';
          else
            out_ << FieldValue(f);
        }
        out_ << "\n";
        break;
      }
      case ReplayOp::ExpectPixel:
        if (!CheckPixel(script, c)) status = 1;
        break;
      case ReplayOp::Expect: {
        std::string value = FieldValue(c.fields[0]);
        // Compares texts, not numbers: a field that shows 1 does not match an expected 1.0.
        if (value != c.fields[1]) {
          err_ << where << "expected " << c.fields[0] << "=" << c.fields[1] << ", found " << value
               << " (after pass " << passes_ << ")\n";
          status = 1;
        }
        break;
      }
      case ReplayOp::Quit: {
        // The window's close: the game posts its quit message and the loop ends in that pass.
        platform_.QueueMessage(kMsgDestroy);
        flushMotion();
        // Up to ten passes are allowed for the game to end before this counts as a failure.
        for (int n = 0; n < 10 && running; ++n) running = Pass();
        if (running) {
          err_ << where << "the game did not end on the quit message\n";
          status = 1;
        }
        gameEnded = !running;
        // Ends the script even when the game did not react to the message.
        running = false;
        break;
      }
      case ReplayOp::Stop:
        // Moving i to the end keeps the check after the loop from reporting commands as not run.
        // gameEnded stays false, so the exit code will be 0.
        i = script.commands.size();  // ends the loop
        running = false;
        continue;
    }
  }
  // The loop has already stepped past the command in which the game ended, so i is the first one
  // not run. Left-over quit and stop commands have nothing more to do and get no message.
  if (status == 0 && !running && i < script.commands.size()) {
    bool onlyEnds = true;
    for (size_t k = i; k < script.commands.size(); ++k)
      if (script.commands[k].op != ReplayOp::Quit && script.commands[k].op != ReplayOp::Stop)
        onlyEnds = false;
    if (!onlyEnds)
      err_ << script.file << ":" << script.commands[i].line
           << ": the game has ended; this and the following commands were not run\n";
  }
  // Reached after every successful start, whether the script passed, failed or stopped. The game's
  // code is reported only when its own loop came to an end.
  int code = GameShutdown();
  exitCode_ = gameEnded ? code : 0;
  return status;
}
