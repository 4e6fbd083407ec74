#include <gtest/gtest.h>

#include "app/ini.h"
#include "app/settings.h"
#include "support/scripted_game.h"

TEST(Settings, Placeholder) { EXPECT_EQ(ParseProfileInt("12"), 12); }
