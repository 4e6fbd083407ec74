// Virtual-key codes and window message codes the game uses. The numbers are the ones the game was
// designed with; every platform backend delivers keys under these codes.
#pragma once
#include <cstdint>

namespace key {
constexpr int kLeftMouse = 0x01;
constexpr int kRightMouse = 0x02;
constexpr int kMiddleMouse = 0x04;
constexpr int kBackspace = 0x08;
constexpr int kTab = 0x09;
constexpr int kEnter = 0x0D;
constexpr int kShift = 0x10;
constexpr int kControl = 0x11;
constexpr int kAlt = 0x12;
constexpr int kEscape = 0x1B;
constexpr int kSpace = 0x20;
constexpr int kLeft = 0x25;
constexpr int kUp = 0x26;
constexpr int kRight = 0x27;
constexpr int kDown = 0x28;
constexpr int kDelete = 0x2E;
constexpr int kF1 = 0x70;
constexpr int kF4 = 0x73;
constexpr int kF6 = 0x75;
constexpr int kF9 = 0x78;
constexpr int kF11 = 0x7A;
constexpr int kF12 = 0x7B;
constexpr int kLeftShift = 0xA0;
constexpr int kRightShift = 0xA1;
constexpr int kLeftControl = 0xA2;
constexpr int kRightControl = 0xA3;
constexpr int kBackslash = 0xDC;  // the key that types a backslash on a US layout
// Letters and digits use their ASCII capitals: 'A' (0x41) ... 'Z', '0' ... '9'.

// The function key Fn, n from 1 to 12: their codes follow each other from F1.
constexpr int FunctionKey(int n) {
  return kF1 + (n - 1);
}
}  // namespace key

// Window messages.
constexpr uint32_t kMsgNone = 0x0000;
constexpr uint32_t kMsgDestroy = 0x0002;
constexpr uint32_t kMsgQuit = 0x0012;
constexpr uint32_t kMsgKeyDown = 0x0100;
constexpr uint32_t kMsgKeyUp = 0x0101;
constexpr uint32_t kMsgChar = 0x0102;
// The window lost the keyboard focus.
constexpr uint32_t kMsgKillFocus = 0x0008;
// A key pressed with Alt held (Alt+Enter); wParam is the key.
constexpr uint32_t kMsgSysKeyDown = 0x0104;

struct Message {
  uint32_t message = kMsgNone;
  uint64_t wParam = 0;
  int64_t lParam = 0;
};
