// The parts of the content generator, each writing one kind of file into the game folder.
#pragma once

#include <string>

namespace assets {

// Writes bytes to a file; false with a message on standard error naming the file on failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

bool WriteModels(const std::string& modelsDir);
bool WriteTextures(const std::string& texturesDir);
bool WriteSounds(const std::string& soundsDir);
bool WriteSettings(const std::string& path);

// The application icon as NAME.png in themeDir/16x16/apps ... 256x256/apps and NAME.svg in
// themeDir/scalable/apps, the layout of the hicolor icon theme.
bool WriteIcons(const std::string& themeDir, const std::string& name);

// Review aids: every texture of a laid-out game folder on one labelled sheet, and renders of
// the meshes through the game's camera and lighting rules.
bool WriteContactSheet(const std::string& gameDir, const std::string& pngPath);
bool WriteMeshPreviews(const std::string& outDir);
bool WriteScreenMock(const std::string& gameDir, const std::string& pngPath);

}  // namespace assets
