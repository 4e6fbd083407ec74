#include "platform/desktop/desktop.h"
#include "platform/sound_engine.h"

std::unique_ptr<AudioEngine> CreateSdlAudioEngine() { return nullptr; }
