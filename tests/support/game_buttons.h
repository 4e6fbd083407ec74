// A game button by the name its screen's table gives it (the name replays click it by).
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "content/setup.h"
#include "ui/button.h"

inline Button& GameButton(std::string_view name) {
  Button* button = FindButton(name);
  if (!button) {
    std::fprintf(stderr, "no screen has a button named %.*s\n", static_cast<int>(name.size()),
                 name.data());
    std::abort();
  }
  return *button;
}
