#include "support/random_play.h"

#include <algorithm>

#include "firing/shots.h"
#include "model/weapon.h"
#include "platform/keys.h"
#include "screens/workshop.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/settings.h"
#include "support/game_buttons.h"
#include "ui/button.h"
#include "ui/settings_page.h"

namespace {

// Every button of the game but Quit Game, the Settings page's apart: a click on one that the
// current screen does not show does nothing, so the page's many rows are clicked only while it is
// open, and the other screens' buttons keep their share of the clicks.
std::vector<const Button*> PlayableButtons(bool settingsPage) {
  std::vector<const Button*> buttons;
  std::vector<const Button*> pageRows;
  for (const ScreenButton& b : SettingsPageButtons()) pageRows.push_back(&b.button);
  for (const ScreenButton* b : ButtonTable()) {
    const bool onPage = std::find(pageRows.begin(), pageRows.end(), &b->button) != pageRows.end();
    if (&b->button != &GameButton("quitGameButton") && onPage == settingsPage)
      buttons.push_back(&b->button);
  }
  return buttons;
}

const char* const kConsoleLines[] = {
    "\\give Pickaxe 3",   "\\give money 25", "\\give Widget",
    "\\give Widget -1",   "\\remove Widget", "\\remove selection",
    "\\remove Pickaxe 2", "\\chest",         "\\phase 0",
    "\\phase 1",          "\\gamephase 0",   "\\model null",
    "\\model chara",      "\\x 3",           "\\z -4",
    "\\debug 0",          "\\fly",           "\\give Scrap 500",
};

}  // namespace

RandomPlay::RandomPlay(ScriptedGame& game, uint32_t seed, PassFunction pass)
    : game_(game),
      pass_(std::move(pass)),
      rng_(seed),
      start_(PlayerItems.PlayerInventory),
      startParts_(PlayerItems.partSlotIndices) {
  if (!pass_) {
    pass_ = [this](int ms) {
      const bool running = game_.Pass(ms);
      if (game_.device()) game_.device()->ClearCalls();
      return running;
    };
  }
}

bool RandomPlay::Pass() {
  if (!ended_ && !pass_(frameMs)) ended_ = true;
  return !ended_;
}

void RandomPlay::Passes(int n) {
  for (int i = 0; i < n && Pass(); ++i) {
  }
}

void RandomPlay::Key(int vk, int character) {
  game_.platform.PressKey(vk, character);
  Pass();
  game_.platform.ReleaseKey(vk);
}

void RandomPlay::Hold(int vk, int passes) {
  game_.platform.SetKeyHeld(vk, true);
  Passes(passes);
  game_.platform.SetKeyHeld(vk, false);
}

void RandomPlay::ClickAt(int x, int y) {
  // "Quit Game" would end the run.
  const Button& q = GameButton("quitGameButton");
  if (GameState.pauseOpen && q.x <= x && x <= q.x + q.width && q.y - q.height <= y && y <= q.y) {
    Pass();
    return;
  }
  game_.platform.SetCursor(x, y);
  Hold(key::kLeftMouse, 1);
  Pass();
}

void RandomPlay::ClickButtonCentre(const Button& b) {
  ClickAt(static_cast<int>(b.x + b.width / 2.0f), static_cast<int>(b.y - b.height / 2.0f));
}

void RandomPlay::Console(const std::string& line) {
  Key(key::kBackslash, '\\');
  game_.platform.TypeText(line.substr(1) + "\r");
  Pass();
}

bool RandomPlay::PartPoint(uint32_t i, int* x, int* y) const {
  if (i >= playerWeapon.parts.size() || !weaponPartsMesh) return false;
  const MeshData& mesh = weaponPartsMesh->Data();
  Viewport viewport;
  viewport.width = screenWidth;
  viewport.height = screenHeight;
  const Matrix world = PartWorldMatrix(playerWeapon, i);
  for (size_t t = 0; t < mesh.attributes.size() && 3 * t + 2 < mesh.indices.size(); ++t) {
    if (mesh.attributes[t] != playerWeapon.parts[i].subset) continue;
    Vec3 sum{0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const uint32_t v = mesh.indices[3 * t + k];
      if (v >= mesh.vertices.size()) return false;
      sum = sum + mesh.vertices[v].position;
    }
    const Vec3 p = Vec3Project(sum * (1.0f / 3.0f), viewport, Camera.projectionMatrix,
                               Camera.viewMatrix, world);
    if (p.z >= 0 && p.z <= 1 && p.x >= 0 && p.x < screenWidth && p.y >= 0 && p.y < screenHeight) {
      *x = static_cast<int>(p.x);
      *y = static_cast<int>(p.y);
      return true;
    }
  }
  return false;
}

void RandomPlay::Act() {
  if (ended_) return;
  // Frames as short as a fast machine's and as long as a slow one's.
  const int kFrameMs[] = {1, 2, 5, 16, 16, 33};
  frameMs = kFrameMs[rng_() % 6];
  const int choice = static_cast<int>(rng_() % 100);
  const bool firing = GameState.gamePhase == PhaseFiring && !GameState.menuOpen &&
                      !GameState.pauseOpen && !GameState.consoleOpen;
  if (choice < 18 && firing) {
    // Fire: any mix of the three channels for a while, turning and walking.
    const int mix = 1 + static_cast<int>(rng_() % 7);
    const int vks[] = {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse};
    for (int c = 0; c < 3; ++c)
      if (mix & (1 << c)) game_.platform.SetKeyHeld(vks[c], true);
    if (rng_() % 2) game_.platform.SetKeyHeld('W', true);
    for (int i = 0; i < 20 + static_cast<int>(rng_() % 60); ++i) {
      game_.platform.MoveMouse(static_cast<int>(rng_() % 21) - 10,
                               static_cast<int>(rng_() % 7) - 3);
      Pass();
    }
    for (int vk : vks) game_.platform.SetKeyHeld(vk, false);
    game_.platform.SetKeyHeld('W', false);
    ++fired;
  } else if (choice < 26) {
    Key(key::kEscape, 27);
  } else if (choice < 32) {
    Hold('E', 2);
  } else if (choice < 44) {
    const size_t n = sizeof kConsoleLines / sizeof kConsoleLines[0];
    // The workshop a third of the time: its frames are where the parts change.
    Console(rng_() % 3 == 0 ? "\\phase 0" : kConsoleLines[rng_() % n]);
    ++consoleLines;
  } else if (choice < 70) {
    // A button of the game (its centre), the workshop's above all.
    static const std::vector<const Button*> screens = PlayableButtons(false);
    static const std::vector<const Button*> page = PlayableButtons(true);
    const std::vector<const Button*>& buttons = SettingsPageOpen() ? page : screens;
    const Button* b = buttons[rng_() % buttons.size()];
    if (rng_() % 2)
      b = (rng_() % 2) ? &GameButton("addPartButton") : &GameButton("removePartButton");
    const size_t before = playerWeapon.parts.size();
    ClickButtonCentre(*b);
    if (playerWeapon.parts.size() > before) ++attached;
    if (playerWeapon.parts.size() < before) ++removed;
  } else if (choice < 80) {
    // A part of the weapon, in the workshop.
    int x = 0, y = 0;
    if (GameState.gamePhase == PhaseWorkshop && !playerWeapon.parts.empty() &&
        PartPoint(static_cast<uint32_t>(rng_() % playerWeapon.parts.size()), &x, &y))
      ClickAt(x, y);
    else
      Pass();
  } else if (choice < 86) {
    // A row of a list, or anywhere.
    if (rng_() % 2)
      ClickAt(200 + static_cast<int>(rng_() % 600), 215 + 20 * static_cast<int>(rng_() % 25));
    else
      ClickAt(static_cast<int>(rng_() % 1024), static_cast<int>(rng_() % 768));
  } else if (choice < 92) {
    // The workshop's keys: candidate, rotation and slot choice.
    const int keys[] = {key::kUp,    key::kDown,        key::kLeft,
                        key::kRight, key::kLeftControl, key::kRightControl};
    Hold(keys[rng_() % 6], 2);
    Pass();
  } else if (choice < 96) {
    game_.platform.MoveMouse(0, 0, (rng_() % 2 ? 120 : -120));
    Passes(2);
  } else if (!firing && GameState.pauseOpen) {
    ClickAt(static_cast<int>(GameButton("resumeButton").x + 70),
            static_cast<int>(GameButton("resumeButton").y - 20));
  } else {
    Passes(5);
  }
  // Weapon parts keep coming back: when the player has none left (removed, abandoned, stored
  // in the chest), the inventory is put back as it was at the start.
  if (PlayerItems.partSlotIndices.empty() && GameState.gamePhase == PhaseFiring &&
      !GameState.menuOpen) {
    PlayerItems.PlayerInventory = start_;
    PlayerItems.partSlotIndices = startParts_;
    ++refills;
  }
  maxParts = std::max(maxParts, playerWeapon.parts.size());
  maxShots = std::max(maxShots, Shots.shots.size());
  minParts = std::min(minParts, playerWeapon.parts.size());
}
