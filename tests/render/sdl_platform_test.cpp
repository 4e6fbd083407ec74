// The SDL desktop platform under the offscreen video driver: the key table, the key-state query,
// the message stream made from SDL's events (pushed into SDL's queue and drained through
// PeekMessage), the wheel units, the cursor in back-buffer pixels and the still captured cursor.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/desktop/sdl_keys.h"
#include "sdl_events.h"

// Messages compare and print by their fields (found by argument lookup, so outside the unnamed
// namespace).
static bool operator==(const Message& a, const Message& b) {
  return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

static void PrintTo(const Message& m, std::ostream* os) {
  *os << "{0x" << std::hex << m.message << ", " << std::dec << m.wParam << "}";
}

namespace {

// ---------------------------------------------------------------------------------------------
// The key table.

struct KeyCase {
  SDL_Scancode scancode;
  int virtualKey;   // the key's own code, as the key-state query knows it
  int messageCode;  // the code its key messages carry
};

const KeyCase kKeys[] = {
    {SDL_SCANCODE_A, 0x41, 0x41},         {SDL_SCANCODE_D, 0x44, 0x44},
    {SDL_SCANCODE_E, 0x45, 0x45},         {SDL_SCANCODE_Q, 0x51, 0x51},
    {SDL_SCANCODE_S, 0x53, 0x53},         {SDL_SCANCODE_W, 0x57, 0x57},
    {SDL_SCANCODE_Z, 0x5A, 0x5A},         {SDL_SCANCODE_0, 0x30, 0x30},
    {SDL_SCANCODE_1, 0x31, 0x31},         {SDL_SCANCODE_5, 0x35, 0x35},
    {SDL_SCANCODE_9, 0x39, 0x39},         {SDL_SCANCODE_LEFT, 0x25, 0x25},
    {SDL_SCANCODE_UP, 0x26, 0x26},        {SDL_SCANCODE_RIGHT, 0x27, 0x27},
    {SDL_SCANCODE_DOWN, 0x28, 0x28},      {SDL_SCANCODE_DELETE, 0x2E, 0x2E},
    {SDL_SCANCODE_ESCAPE, 0x1B, 0x1B},    {SDL_SCANCODE_RETURN, 0x0D, 0x0D},
    {SDL_SCANCODE_KP_ENTER, 0x0D, 0x0D},  {SDL_SCANCODE_BACKSPACE, 0x08, 0x08},
    {SDL_SCANCODE_TAB, 0x09, 0x09},       {SDL_SCANCODE_SPACE, 0x20, 0x20},
    {SDL_SCANCODE_F1, 0x70, 0x70},        {SDL_SCANCODE_F2, 0x71, 0x71},
    {SDL_SCANCODE_F3, 0x72, 0x72},        {SDL_SCANCODE_F4, 0x73, 0x73},
    {SDL_SCANCODE_F5, 0x74, 0x74},        {SDL_SCANCODE_F6, 0x75, 0x75},
    {SDL_SCANCODE_F7, 0x76, 0x76},        {SDL_SCANCODE_F8, 0x77, 0x77},
    {SDL_SCANCODE_F9, 0x78, 0x78},        {SDL_SCANCODE_F10, 0x79, 0x79},
    {SDL_SCANCODE_F11, 0x7A, 0x7A},       {SDL_SCANCODE_F12, 0x7B, 0x7B},
    {SDL_SCANCODE_LSHIFT, 0xA0, 0x10},    {SDL_SCANCODE_RSHIFT, 0xA1, 0x10},
    {SDL_SCANCODE_LCTRL, 0xA2, 0x11},     {SDL_SCANCODE_RCTRL, 0xA3, 0x11},
    {SDL_SCANCODE_LALT, 0xA4, 0x12},      {SDL_SCANCODE_RALT, 0xA5, 0x12},
    {SDL_SCANCODE_BACKSLASH, 0xDC, 0xDC}, {SDL_SCANCODE_GRAVE, 0xC0, 0xC0},
    {SDL_SCANCODE_CAPSLOCK, 0, 0},        {SDL_SCANCODE_KP_1, 0, 0},
};

TEST(SdlKeys, PhysicalKeysGiveTheGameCodes) {
  for (const KeyCase& c : kKeys) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    int vk = VirtualKeyOf(c.scancode);
    EXPECT_EQ(vk, c.virtualKey);
    if (vk != 0) {
      EXPECT_EQ(MessageCodeOf(vk), c.messageCode);
    }
  }
}

// The key-state query answers a held key under its own code and under the code of its messages,
// and for no other key of the table.
TEST(SdlKeys, KeyStateAnswersBothCodes) {
  for (const KeyCase& held : kKeys) {
    if (held.virtualKey == 0) continue;
    SCOPED_TRACE(SDL_GetScancodeName(held.scancode));
    std::vector<uint8_t> state(SDL_NUM_SCANCODES, 0);
    state[held.scancode] = 1;
    EXPECT_TRUE(KeyHeldInState(state.data(), SDL_NUM_SCANCODES, held.virtualKey));
    EXPECT_TRUE(KeyHeldInState(state.data(), SDL_NUM_SCANCODES, held.messageCode));
    for (const KeyCase& other : kKeys) {
      if (other.virtualKey == 0 || other.virtualKey == held.virtualKey) continue;
      if (other.scancode == SDL_SCANCODE_KP_ENTER || held.scancode == SDL_SCANCODE_KP_ENTER)
        continue;  // both Enter keys are Enter
      EXPECT_EQ(KeyHeldInState(state.data(), SDL_NUM_SCANCODES, other.virtualKey),
                other.virtualKey == held.messageCode)
          << "asked for " << std::hex << other.virtualKey;
    }
    for (int general : {0x10, 0x11, 0x12})
      EXPECT_EQ(KeyHeldInState(state.data(), SDL_NUM_SCANCODES, general),
                general == held.messageCode)
          << "asked for " << std::hex << general;
  }
  // Nothing held; a held key past the end of the state is not looked at.
  std::vector<uint8_t> state(SDL_NUM_SCANCODES, 0);
  EXPECT_FALSE(KeyHeldInState(state.data(), SDL_NUM_SCANCODES, 0x10));
  state[SDL_SCANCODE_RCTRL] = 1;
  EXPECT_FALSE(KeyHeldInState(state.data(), SDL_SCANCODE_RCTRL, 0xA3));
  EXPECT_TRUE(KeyHeldInState(state.data(), SDL_SCANCODE_RCTRL + 1, 0xA3));
  EXPECT_FALSE(KeyHeldInState(state.data(), SDL_NUM_SCANCODES, 0xA2));
  EXPECT_FALSE(KeyHeldInState(state.data(), SDL_NUM_SCANCODES, 0xA0));
}

TEST(SdlKeys, CursorScalesFromWindowToBackBuffer) {
  struct Case {
    int windowW, windowH, bufferW, bufferH, x, y, wantX, wantY;
  } cases[] = {
      {1920, 1080, 800, 600, 960, 540, 400, 300},    // the middle stays the middle
      {1920, 1080, 800, 600, 1919, 1079, 799, 599},  // the last pixel is the last pixel
      {1920, 1080, 800, 600, 5, 5, 2, 2},            // 2.08 and 2.77 truncate
      {1920, 1080, 800, 600, 0, 0, 0, 0},
      {1024, 768, 1280, 1024, 512, 384, 640, 512},  // a buffer larger than the window
      {1366, 768, 1024, 768, 683, 100, 512, 100},   // only the width differs
      {800, 600, 800, 600, 123, 45, 123, 45},       // windowed: the same size
      {0, 0, 800, 600, 123, 45, 123, 45},           // window size unknown
      {800, 600, 0, 0, 123, 45, 123, 45},           // back buffer unknown
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y;
    WindowToBackBuffer(c.windowW, c.windowH, c.bufferW, c.bufferH, &x, &y);
    EXPECT_EQ(x, c.wantX) << c.windowW << "x" << c.windowH << " at " << c.x;
    EXPECT_EQ(y, c.wantY) << c.windowW << "x" << c.windowH << " at " << c.y;
  }
}

// ---------------------------------------------------------------------------------------------
// The real platform on the offscreen driver.

Message Msg(uint32_t message, uint64_t wParam) {
  return Message{message, wParam, 0};
}

class DesktopPlatformTest : public testing::Test {
 protected:
  // Starts the platform and opens its window; the window's own events are drained.
  void Open(int width = 160, int height = 120, bool fullscreen = false) {
    platform_ = CreateDesktopPlatform();
    ASSERT_NE(platform_, nullptr);
    SDL_AddEventWatch(WatchWindow, &windowId_);
    WindowParams params;
    params.title = "Cinder Hollow";
    params.x = 50;
    params.y = 20;
    params.width = width;
    params.height = height;
    params.fullscreen = fullscreen;
    bool made = platform_->CreateMainWindow(params);
    SDL_DelEventWatch(WatchWindow, &windowId_);
    ASSERT_TRUE(made);
    window_ = SDL_GetWindowFromID(windowId_);
    ASSERT_NE(window_, nullptr);
    Drain();
    MouseMotion motion;
    platform_->ReadMouseMotion(&motion);
  }

  std::vector<Message> Drain() {
    std::vector<Message> out;
    Message m;
    while (platform_->PeekMessage(&m)) out.push_back(m);
    return out;
  }

  static void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  static void PushType(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  static void PushWheel(Sint32 y, Uint32 direction) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = direction;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  static void PushMotion(Sint32 x, Sint32 y, Sint32 xrel, Sint32 yrel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  MouseMotion ReadMotion() {
    MouseMotion motion;
    EXPECT_TRUE(platform_->ReadMouseMotion(&motion));
    return motion;
  }

  std::vector<int> Cursor() {
    int x = -1, y = -1;
    platform_->CursorPosition(&x, &y);
    return {x, y};
  }

  // Moves SDL's own mouse position in the window (on the offscreen driver, through SDL's own
  // motion path, as a real mouse would).
  void MoveSdlMouse(int x, int y) { SDL_WarpMouseInWindow(window_, x, y); }

  static int WatchWindow(void* id, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT) *static_cast<Uint32*>(id) = e->window.windowID;
    return 0;
  }

  std::unique_ptr<Platform> platform_;
  Uint32 windowId_ = 0;
  SDL_Window* window_ = nullptr;
};

// Each key-down is followed by its character within the same drain; keys that type nothing give
// only their key-down; key-ups carry the message code; auto-repeat sends the key-down again.
TEST_F(DesktopPlatformTest, KeysAndCharactersArriveInOrder) {
  ASSERT_NO_FATAL_FAILURE(Open());

  // The console key types its backslash.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_BACKSLASH);
  PushText("\\");
  EXPECT_EQ(Drain(), (std::vector<Message>{Msg(0x0100, 0xDC), Msg(0x0102, 92)}));

  // Control characters come from the platform itself, after their key-down.
  struct Control {
    SDL_Scancode sc;
    uint64_t code;
  } controls[] = {{SDL_SCANCODE_BACKSPACE, 8},
                  {SDL_SCANCODE_TAB, 9},
                  {SDL_SCANCODE_RETURN, 13},
                  {SDL_SCANCODE_ESCAPE, 27}};
  for (const Control& c : controls) {
    PushKey(SDL_KEYDOWN, c.sc);
    EXPECT_EQ(Drain(), (std::vector<Message>{Msg(0x0100, c.code), Msg(0x0102, c.code)}))
        << SDL_GetScancodeName(c.sc);
  }

  // Printable text, one character message a character.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_H);
  PushText("h");
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_I);
  PushText("i");
  EXPECT_EQ(Drain(), (std::vector<Message>{Msg(0x0100, 0x48), Msg(0x0102, 'h'), Msg(0x0100, 0x49),
                                           Msg(0x0102, 'i')}));

  // Both Shift keys as Shift, both Ctrl keys as Ctrl; F-keys, arrows and Delete type nothing.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, KMOD_LSHIFT);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, KMOD_LCTRL);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_F6);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_F9);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_UP);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_DELETE);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_CAPSLOCK);  // no code: no message
  EXPECT_EQ(Drain(), (std::vector<Message>{Msg(0x0100, 0x10), Msg(0x0100, 0x10), Msg(0x0100, 0x11),
                                           Msg(0x0100, 0x11), Msg(0x0100, 0x75), Msg(0x0100, 0x78),
                                           Msg(0x0100, 0x26), Msg(0x0100, 0x2E)}));

  // Key-ups, and a held key repeating.
  PushKey(SDL_KEYUP, SDL_SCANCODE_RSHIFT);
  PushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL);
  PushKey(SDL_KEYUP, SDL_SCANCODE_A);
  PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT, KMOD_NONE, 1);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT, KMOD_NONE, 1);
  EXPECT_EQ(Drain(),
            (std::vector<Message>{Msg(0x0101, 0x10), Msg(0x0101, 0x11), Msg(0x0101, 0x41),
                                  Msg(0x0101, 0x1B), Msg(0x0100, 0x25), Msg(0x0100, 0x25)}));
  EXPECT_TRUE(Drain().empty());

  // The quit message the game posts comes out as it went in.
  platform_->PostQuitMessage(0);
  EXPECT_EQ(Drain(), (std::vector<Message>{Msg(0x0012, 0)}));
}

// Typed text arrives from SDL as UTF-8 and reaches the game as the Western code page's bytes, one
// a character: "héllo€" as h E9 l l o 80; a character the code page lacks (an emoji, a Greek
// letter) and every byte of broken UTF-8 as '?'.
TEST_F(DesktopPlatformTest, TypedTextArrivesAsWesternCodePageBytes) {
  ASSERT_NO_FATAL_FAILURE(Open());
  auto chars = [](std::initializer_list<uint64_t> codes) {
    std::vector<Message> out;
    for (uint64_t c : codes) out.push_back(Msg(0x0102, c));
    return out;
  };
  PushText("h\xC3\xA9llo\xE2\x82\xAC");
  EXPECT_EQ(Drain(), chars({'h', 0xE9, 'l', 'l', 'o', 0x80}));
  PushText("\xF0\x9F\x98\x80");  // U+1F600, an emoji
  EXPECT_EQ(Drain(), chars({'?'}));
  PushText("\xCE\xB1\xC3\xBF\xC5\xB8\xE2\x80\x9C\xE2\x84\xA2\xC2\xA0");  // a ÿ Ÿ " ™ nbsp
  EXPECT_EQ(Drain(), chars({'?', 0xFF, 0x9F, 0x93, 0x99, 0xA0}));
  PushText("a\xC3(\xE2\x82\xC0\x80\xED\xA0\x80");  // cut, stray and surrogate sequences
  EXPECT_EQ(Drain(), chars({'a', '?', '(', '?', '?', '?', '?', '?', '?', '?'}));
}

// The game's loop stops when the last message of a drain is the quit: the posted quit and the
// window's destroy come out only after every other message, even while a held key keeps
// repeating and typing, and nothing follows the quit in its drain.
TEST_F(DesktopPlatformTest, QuitAndDestroyComeLastWhileAKeyRepeats) {
  ASSERT_NO_FATAL_FAILURE(Open());
  auto repeat = [] {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W, KMOD_NONE, 1);
    PushText("w");
  };
  // "Quit Game" posts the quit during a frame while W repeats.
  repeat();
  platform_->PostQuitMessage(0);
  repeat();
  Message m;
  std::vector<Message> drained;
  while (platform_->PeekMessage(&m)) {
    drained.push_back(m);
    if (drained.size() == 2) repeat();  // more repeats arrive during the drain
    if (m.message == 0x0012) repeat();  // and after the quit: they wait for the next drain
  }
  const Message w = Msg(0x0100, 0x57), typed = Msg(0x0102, 'w');
  EXPECT_EQ(drained, (std::vector<Message>{w, typed, w, typed, w, typed, Msg(0x0012, 0)}));
  EXPECT_EQ(Drain(), (std::vector<Message>{w, typed}));

  // The window closed while W repeats: the destroy comes after the waiting keys; the quit the
  // game posts for it after the keys that arrived meanwhile.
  repeat();
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  repeat();
  drained.clear();
  while (platform_->PeekMessage(&m)) {
    drained.push_back(m);
    if (m.message == 0x0002) {
      platform_->PostQuitMessage(0);
      repeat();
    }
  }
  EXPECT_EQ(drained,
            (std::vector<Message>{w, typed, w, typed, Msg(0x0002, 0), w, typed, Msg(0x0012, 0)}));
}

// A key or button pressed and let go again between two frames is held for the frame's first
// query; the next query answers the real state. A press that no frame asked about is gone after
// the following drain, and auto-repeat is no new press.
TEST_F(DesktopPlatformTest, ShortPressesAreHeldForOneQuery) {
  ASSERT_NO_FATAL_FAILURE(Open());
  struct Tap {
    const char* what;
    int virtualKey;
    std::function<void()> press;
  } taps[] = {
      {"E", 'E',
       [] {
         PushKey(SDL_KEYDOWN, SDL_SCANCODE_E);
         PushKey(SDL_KEYUP, SDL_SCANCODE_E);
       }},
      {"left Ctrl", 0xA2,
       [] {
         PushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
         PushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL);
       }},
      {"left button", 1,
       [] {
         PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
         PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
       }},
      {"right button", 2,
       [] {
         PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
         PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
       }},
      {"middle button", 4,
       [] {
         PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
         PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE);
       }},
  };
  for (const Tap& tap : taps) {
    SCOPED_TRACE(tap.what);
    EXPECT_FALSE(platform_->IsKeyHeld(tap.virtualKey));
    tap.press();
    Drain();
    EXPECT_TRUE(platform_->IsKeyHeld(tap.virtualKey));
    EXPECT_FALSE(platform_->IsKeyHeld(tap.virtualKey));
    // Not asked for in the frame after its drain: the press is gone after the next one.
    tap.press();
    Drain();
    Drain();
    EXPECT_FALSE(platform_->IsKeyHeld(tap.virtualKey));
  }
  // Ctrl's message code answers the tap as well; another key does not.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RCTRL);
  PushKey(SDL_KEYUP, SDL_SCANCODE_RCTRL);
  Drain();
  EXPECT_FALSE(platform_->IsKeyHeld(0xA2));
  EXPECT_TRUE(platform_->IsKeyHeld(0x11));
  EXPECT_TRUE(platform_->IsKeyHeld(0xA3));
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_W, KMOD_NONE, 1);
  Drain();
  EXPECT_FALSE(platform_->IsKeyHeld('W'));
}

// A key-down the game takes as text (the console line) is no short press: typed with Enter in
// one drain, E, an arrow or Ctrl would otherwise act in the frame after the console closed. A
// key-down it does not take answers as before.
TEST_F(DesktopPlatformTest, KeysTakenAsTextAreNoShortPress) {
  ASSERT_NO_FATAL_FAILURE(Open());
  struct Tap {
    const char* what;
    SDL_Scancode scancode;
    std::vector<int> codes;  // what the game polls for the key
  } taps[] = {{"E", SDL_SCANCODE_E, {'E'}},
              {"Left", SDL_SCANCODE_LEFT, {0x25}},
              {"left Ctrl", SDL_SCANCODE_LCTRL, {0xA2, 0x11}}};
  for (const Tap& tap : taps) {
    SCOPED_TRACE(tap.what);
    PushKey(SDL_KEYDOWN, tap.scancode);
    PushKey(SDL_KEYUP, tap.scancode);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);
    Message m;
    while (platform_->PeekMessage(&m))
      if (m.message == kMsgKeyDown) platform_->KeyPressTaken(static_cast<int>(m.wParam));
    for (int code : tap.codes) EXPECT_FALSE(platform_->IsKeyHeld(code)) << code;
    EXPECT_FALSE(platform_->IsKeyHeld(0x0D));
    // Not taken: the short press is seen once.
    PushKey(SDL_KEYDOWN, tap.scancode);
    PushKey(SDL_KEYUP, tap.scancode);
    Drain();
    for (int code : tap.codes) EXPECT_TRUE(platform_->IsKeyHeld(code)) << code;
  }
  // Taking another key's code leaves a press alone.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
  PushKey(SDL_KEYUP, SDL_SCANCODE_W);
  Message m;
  while (platform_->PeekMessage(&m)) platform_->KeyPressTaken('Q');
  EXPECT_TRUE(platform_->IsKeyHeld('W'));
}

// Motion and wheel while the window is in the background are dropped, with what was left unread
// when the focus went: the camera does not jump when it comes back.
TEST_F(DesktopPlatformTest, MotionInTheBackgroundIsDropped) {
  ASSERT_NO_FATAL_FAILURE(Open());
  PushMotion(0, 0, 4, 4);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushMotion(0, 0, 300, -200);
  PushWheel(3, SDL_MOUSEWHEEL_NORMAL);
  Drain();
  MouseMotion m;
  EXPECT_FALSE(platform_->ReadMouseMotion(&m));
  PushMotion(0, 0, 50, 50);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushMotion(0, 0, 2, -3);
  PushWheel(1, SDL_MOUSEWHEEL_NORMAL);
  Drain();
  m = ReadMotion();
  EXPECT_EQ(m.dx, 2);
  EXPECT_EQ(m.dy, -3);
  EXPECT_EQ(m.wheel, 120);
}

// Alt+F4 closes the window: one destroy message, and nothing more for later closes. Other Alt
// combinations do nothing.
TEST_F(DesktopPlatformTest, AltF4DestroysOnce) {
  ASSERT_NO_FATAL_FAILURE(Open());
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_X, KMOD_LALT);
  EXPECT_TRUE(Drain().empty());
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT);
  EXPECT_EQ(Drain(), (std::vector<Message>{Msg(0x0002, 0)}));
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_RALT);
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  PushType(SDL_QUIT);
  EXPECT_TRUE(Drain().empty());
}

// Closing the window gives one destroy message, however many close and quit events SDL sends.
TEST_F(DesktopPlatformTest, WindowCloseDestroysOnce) {
  ASSERT_NO_FATAL_FAILURE(Open());
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  PushType(SDL_QUIT);
  EXPECT_EQ(Drain(), (std::vector<Message>{Msg(0x0002, 0)}));
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  EXPECT_TRUE(Drain().empty());
  platform_->PostQuitMessage(0);
  EXPECT_EQ(Drain(), (std::vector<Message>{Msg(0x0012, 0)}));
}

// A bare SDL quit (the last window gone, a signal) is a close as well.
TEST_F(DesktopPlatformTest, SdlQuitDestroysOnce) {
  ASSERT_NO_FATAL_FAILURE(Open());
  PushType(SDL_QUIT);
  PushType(SDL_QUIT);
  EXPECT_EQ(Drain(), (std::vector<Message>{Msg(0x0002, 0)}));
}

// One wheel notch is 120 units, away from the user positive; a flipped wheel reports its notches
// the other way round. Motion adds up until it is read, and a read starts again from nothing.
TEST_F(DesktopPlatformTest, WheelAndMotionUnits) {
  ASSERT_NO_FATAL_FAILURE(Open());
  PushWheel(1, SDL_MOUSEWHEEL_NORMAL);
  Drain();
  EXPECT_EQ(ReadMotion().wheel, 120);
  PushWheel(-2, SDL_MOUSEWHEEL_NORMAL);
  Drain();
  EXPECT_EQ(ReadMotion().wheel, -240);
  PushWheel(1, SDL_MOUSEWHEEL_FLIPPED);
  Drain();
  EXPECT_EQ(ReadMotion().wheel, -120);
  PushWheel(1, SDL_MOUSEWHEEL_NORMAL);
  PushWheel(1, SDL_MOUSEWHEEL_NORMAL);
  PushMotion(0, 0, 5, -3);
  PushMotion(0, 0, 2, 7);
  Drain();
  MouseMotion m = ReadMotion();
  EXPECT_EQ(m.dx, 7);
  EXPECT_EQ(m.dy, 4);
  EXPECT_EQ(m.wheel, 240);
  m = ReadMotion();
  EXPECT_EQ(m.dx, 0);
  EXPECT_EQ(m.dy, 0);
  EXPECT_EQ(m.wheel, 0);
}

// Windowed, the cursor is in window pixels, which are back-buffer pixels, unless the device was
// made with another back-buffer size.
TEST_F(DesktopPlatformTest, WindowedCursorIsInWindowPixels) {
  ASSERT_NO_FATAL_FAILURE(Open(160, 120));
  MoveSdlMouse(30, 40);
  Drain();
  EXPECT_EQ(Cursor(), (std::vector<int>{30, 40}));
  MoveSdlMouse(159, 119);
  Drain();
  EXPECT_EQ(Cursor(), (std::vector<int>{159, 119}));

  // A device whose back buffer differs from the window is the one Present stretches.
  DeviceParams params;
  params.backBufferWidth = 320;
  params.backBufferHeight = 240;
  std::unique_ptr<GraphicsDevice> device = platform_->CreateGraphicsDevice(params);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(Cursor(), (std::vector<int>{318, 238}));
  MoveSdlMouse(30, 41);
  Drain();
  EXPECT_EQ(Cursor(), (std::vector<int>{60, 82}));
}

// Full screen with a configured size: the window takes the desktop (the offscreen driver's one
// display mode is 1024 x 768), the back buffer keeps 640 x 480, and the cursor is reported in
// back-buffer pixels so that clicks land where the buttons are drawn.
TEST_F(DesktopPlatformTest, FullScreenCursorIsInBackBufferPixels) {
  ASSERT_NO_FATAL_FAILURE(Open(640, 480, true));
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  int dw = 0, dh = 0;
  platform_->DesktopSize(&dw, &dh);
  EXPECT_EQ(ww, dw);
  EXPECT_EQ(wh, dh);
  ASSERT_EQ(ww, 1024);
  ASSERT_EQ(wh, 768);
  MoveSdlMouse(512, 384);
  Drain();
  EXPECT_EQ(Cursor(), (std::vector<int>{320, 240}));
  MoveSdlMouse(1023, 767);  // 639.375, 479.375
  Drain();
  EXPECT_EQ(Cursor(), (std::vector<int>{639, 479}));
  MoveSdlMouse(100, 7);  // 62.5, 4.375
  Drain();
  EXPECT_EQ(Cursor(), (std::vector<int>{62, 4}));

  // Captured, the still cursor is scaled as well.
  platform_->SetMouseCaptured(true);
  MoveSdlMouse(800, 600);
  Drain();
  EXPECT_EQ(Cursor(), (std::vector<int>{62, 4}));
  platform_->SetMouseCaptured(false);
  EXPECT_EQ(Cursor(), (std::vector<int>{500, 375}));
}

// With the cursor captured its position stays where it was captured, though SDL moves its own
// position, while relative motion keeps arriving; freed, it follows the mouse again.
TEST_F(DesktopPlatformTest, CapturedCursorStaysStill) {
  ASSERT_NO_FATAL_FAILURE(Open(160, 120));
  MoveSdlMouse(30, 40);
  Drain();
  ReadMotion();
  EXPECT_EQ(Cursor(), (std::vector<int>{30, 40}));

  platform_->SetMouseCaptured(true);
  MoveSdlMouse(90, 100);
  Drain();
  ReadMotion();
  int sdlX = 0, sdlY = 0;
  SDL_GetMouseState(&sdlX, &sdlY);
  ASSERT_EQ(sdlX, 90) << "SDL's own position moves";
  ASSERT_EQ(sdlY, 100);
  EXPECT_EQ(Cursor(), (std::vector<int>{30, 40}));

  PushMotion(97, 96, 7, -4);
  Drain();
  MouseMotion m = ReadMotion();
  EXPECT_EQ(m.dx, 7);
  EXPECT_EQ(m.dy, -4);
  EXPECT_EQ(Cursor(), (std::vector<int>{30, 40}));

  // Capturing again while captured keeps the first place.
  platform_->SetMouseCaptured(true);
  EXPECT_EQ(Cursor(), (std::vector<int>{30, 40}));

  platform_->SetMouseCaptured(false);
  EXPECT_EQ(Cursor(), (std::vector<int>{90, 100}));
  MoveSdlMouse(10, 20);
  Drain();
  EXPECT_EQ(Cursor(), (std::vector<int>{10, 20}));

  // A second capture holds the new place.
  platform_->SetMouseCaptured(true);
  MoveSdlMouse(150, 110);
  Drain();
  EXPECT_EQ(Cursor(), (std::vector<int>{10, 20}));
}

}  // namespace

namespace {

// A controller plugged in while the game runs (SDL's virtual joystick, no device needed): read
// through the platform with its sticks, triggers and buttons, gone when unplugged, and the next
// one plugged in is read.
TEST_F(DesktopPlatformTest, AGameControllerIsReadAndHotPlugged) {
  // SDL drops a controller's input while no window has the focus, and the offscreen driver's
  // window never gets it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  Open();
  GamepadState pad;
  EXPECT_FALSE(platform_->ReadGamepad(&pad));
  const auto plugIn = [] {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = "virtual pad";
    return SDL_JoystickAttachVirtualEx(&desc);
  };
  const int index = plugIn();
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  Drain();
  ASSERT_TRUE(platform_->ReadGamepad(&pad));
  EXPECT_EQ(pad.leftX, 0.0f);
  EXPECT_EQ(pad.buttons, 0u);

  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTX, 16384);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  Drain();
  ASSERT_TRUE(platform_->ReadGamepad(&pad));
  EXPECT_EQ(pad.leftY, -1.0f);
  EXPECT_NEAR(pad.rightX, 0.5f, 0.01f);
  EXPECT_EQ(pad.leftX, 0.0f);
  EXPECT_NEAR(pad.rightTrigger, 1.0f, 0.001f);
  EXPECT_EQ(pad.buttons, kPadStart | kPadLeft);

  // Unplugged: no controller; a new one is read.
  SDL_JoystickClose(stick);
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  Drain();
  EXPECT_FALSE(platform_->ReadGamepad(&pad));
  const int again = plugIn();
  ASSERT_GE(again, 0);
  Drain();
  EXPECT_TRUE(platform_->ReadGamepad(&pad));
  SDL_JoystickDetachVirtual(again);
  Drain();
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
}

}  // namespace
