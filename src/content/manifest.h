// The game's content: every file of the game folder, with the facts a test or a loader needs
// about it. The content set-up loads the meshes and textures in the order listed here and the
// sounds are loaded from this list; the generator writes exactly these files; the tests walk
// these lists.
//
// Names are relative to their folder and use '/' as the separator (the game spells the marker
// icons "pips\pip00.png", as it joins every path with a backslash, and its file layer maps the
// backslash).
#pragma once

#include <array>
#include <string_view>

namespace content {

inline constexpr std::string_view kModelsDir = "Models";
inline constexpr std::string_view kTexturesDir = "Materials/Textures";
inline constexpr std::string_view kSoundsDir = "Sounds";
inline constexpr std::string_view kSettingsFile = "settings.ini";

struct TextureFile {
  std::string_view name;
  int width;
  int height;
};

inline constexpr std::array<TextureFile, 52> kTextures = {{
    {"lit1.png", 200, 200},  // sun glow; the sprite draws it at half size around its centre
    {"gr01.png", 256, 256},  // tiling ground
    {"bg_flip.png", 300, 95},
    {"bg_circle.png", 140, 280},
    {"pips/pip00.png", 32, 32},  // marker: taken slot / selected part's origin
    {"pips/pip01.png", 32, 32},  // marker: unused code 1
    {"pips/pip02.png", 32, 32},  // marker: free emitter slot (muzzle)
    {"pips/pip03.png", 32, 32},  // marker: free slot
    {"button00_1.png", 128, 32},
    {"button00_2.png", 128, 32},
    {"button00_3.png", 128, 32},
    {"button00_4.png", 128, 32},
    {"button01_1.png", 128, 32},
    {"button01_2.png", 128, 32},
    {"button01_3.png", 128, 32},
    {"button01_4.png", 128, 32},
    {"arrowup_1.png", 19, 22},  // normal
    {"arrowup_2.png", 19, 22},  // disabled
    {"arrowup_3.png", 19, 22},  // hovered
    {"arrowup_4.png", 19, 22},  // pressed
    {"arrowdown_1.png", 19, 22},
    {"arrowdown_2.png", 19, 22},
    {"arrowdown_3.png", 19, 22},
    {"arrowdown_4.png", 19, 22},
    {"loot_1.png", 20, 20},  // normal
    {"loot_2.png", 20, 20},  // hovered
    {"store_1.png", 20, 20},
    {"store_2.png", 20, 20},
    {"abandon_1.png", 20, 20},
    {"abandon_2.png", 20, 20},
    {"slider_1.png", 19, 25},  // normal
    {"slider_2.png", 19, 25},  // hovered
    {"scroll_up.png", 19, 35},
    {"scroll_down.png", 19, 35},
    {"scroll_middle.png", 19, 32},  // stretched over the track's height
    {"scroll_down2.png", 19, 35},   // chest side: square end above the footer
    {"invmenu_up.png", 340, 7},
    {"invmenu_down.png", 340, 5},
    {"invmenu_middle.png", 340, 50},
    {"hammer.png", 100, 100},     // workshop tab
    {"hammer2.png", 100, 100},    // workshop tab, current
    {"backpack.png", 100, 100},   // inventory tab
    {"backpack2.png", 100, 100},  // inventory tab, current
    {"coin.png", 30, 30},
    {"sparkle.png", 32, 128},  // rifle spark: bright head at the top row (v = 0, the beam's end)
    {"beam.png", 32, 64},      // laser: bright core across u
    {"flame0.png", 128, 128},  // flame shot billboard
    {"flame2.png", 64, 128},   // muzzle flash, main flame (root at the bottom row)
    {"flame3.png", 64, 128},   // muzzle flash, main flame, second look
    {"flame4.png", 32, 64},    // muzzle flash, side flame
    {"flame5.png", 128, 128},
    {"target.png", 128, 128},  // the range target's face: rings on steel
}};

struct MeshFile {
  std::string_view name;
  int subsets;  // subsets 0 .. subsets-1 each hold triangles
};

inline constexpr std::array<MeshFile, 6> kMeshes = {{
    {"floor.x", 1},
    {"chara_PH2.x", 2},
    {"cross.x", 1},
    {"weap_parts.x", 12},
    {"wrench_pick.x", 2},
    {"target.x", 2},  // the range's target stand (0) and plate (1)
}};

inline constexpr std::string_view kChestOpenSound = "chest_open.wav";
// Carries a LIST chunk between "fmt " and "data".
inline constexpr std::string_view kChestCloseSound = "chest_close.wav";
inline constexpr std::string_view kUseNothingSound = "use_nothing.wav";
inline constexpr std::string_view kRifleShotSound = "rifle_shot.wav";  // a crack per spark
// Held while the laser fires: it loops without a seam.
inline constexpr std::string_view kLaserHumSound = "laser_hum.wav";
inline constexpr std::string_view kTeslaZapSound = "tesla_zap.wav";    // a zap per coil shot
inline constexpr std::string_view kFlameShotSound = "flame_shot.wav";  // a whoosh per flame
inline constexpr std::string_view kTargetHitSound = "target_hit.wav";  // a range plate struck

inline constexpr std::array<std::string_view, 8> kSounds = {
    kChestOpenSound, kChestCloseSound, kUseNothingSound, kRifleShotSound,
    kLaserHumSound,  kTeslaZapSound,   kFlameShotSound,  kTargetHitSound,
};

}  // namespace content
