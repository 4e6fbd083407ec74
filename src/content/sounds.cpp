#include "content/sounds.h"

#include <iterator>
#include <string>
#include <string_view>

#include "content/manifest.h"
#include "state/settings.h"
#include "state/sound.h"

namespace {

struct SoundEntry {
  SoundSlot* slot;
  std::string_view file;  // in the content manifest
  float volume;
};

// In the manifest's order, each on its slot.
constexpr SoundEntry kSounds[] = {
    {&chestOpenSound, content::kChestOpenSound, 0.4f},
    {&chestCloseSound, content::kChestCloseSound, 0.3f},
    {&useNothingSound, content::kUseNothingSound, 0.3f},
    {&rifleShotSound, content::kRifleShotSound, 0.3f},
    {&laserHumSound, content::kLaserHumSound, 0.25f},
    {&teslaZapSound, content::kTeslaZapSound, 0.3f},
    {&flameShotSound, content::kFlameShotSound, 0.3f},
    {&targetHitSound, content::kTargetHitSound, 0.4f},
};

// Every sound of the manifest has its slot, and no slot names a file the manifest does not hold.
constexpr bool EverySoundOfTheManifest() {
  if (std::size(kSounds) != content::kSounds.size()) return false;
  for (size_t i = 0; i < content::kSounds.size(); ++i)
    if (kSounds[i].file != content::kSounds[i]) return false;
  return true;
}
static_assert(EverySoundOfTheManifest());

// The table names every slot of the game, in their order.
constexpr bool EverySlotOfTheGame() {
  if (std::size(kSounds) != std::size(kSoundSlots)) return false;
  for (size_t i = 0; i < std::size(kSounds); ++i)
    if (kSounds[i].slot != kSoundSlots[i]) return false;
  return true;
}
static_assert(EverySlotOfTheGame());

}  // namespace

std::vector<std::string> SoundFilePaths() {
  std::vector<std::string> paths;
  for (const SoundEntry& entry : kSounds)
    paths.push_back(JoinPath(kSoundsFolder, std::string(entry.file).c_str()));
  return paths;
}

void LoadSounds() {
  const std::vector<std::string> paths = SoundFilePaths();
  for (size_t i = 0; i < paths.size(); ++i)
    LoadSoundFile(paths[i].c_str(), kSounds[i].volume, kSounds[i].slot);
}
