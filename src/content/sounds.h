// The game's sounds as the content set-up loads them: each slot with its file and volume.
#pragma once
#include <string>
#include <vector>

// Reads the WAV files from the sounds folder into prepared voices: volume set, whole file
// submitted as one buffer, not started. A file that cannot be used is skipped with a message on
// standard error naming it.
void LoadSounds();
// The game paths of those files, as LoadSounds reads them (the start-up decodes them ahead).
std::vector<std::string> SoundFilePaths();
