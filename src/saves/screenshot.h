// The screenshot key: the presented frame as a PNG in the Screenshots folder beside the saves,
// named by the date and time, and a line on the screen that says where it went.
#pragma once
#include <ctime>
#include <string>

// F12: the device keeps the next presented frame.
void RequestScreenshot();
// After a presented frame: writes the kept frame when one was asked for. The file is
// ".\Screenshots\cinder-hollow-YYYY-MM-DD_HH-MM-SS.png" (a second one in the same second gets
// "-2", ...); the line says "Screenshot saved to PATH", or why it was not, for
// kScreenshotLineMs.
void TakeRequestedScreenshot();
// The line, at the bottom left, while it is shown.
void DrawScreenshotLine();
constexpr int kScreenshotLineMs = 3000;
// The file name for a moment of local time.
std::string ScreenshotName(const std::tm& local, int repeat);
// Nothing asked for, no line (a new game).
void ResetScreenshots();
