/*
 * Each audio entry point here has an empty body.
 */
#include "platform/sound.h"

void StartAudioEngine() {}
void CreateMasteringVoice() {}
void LoadSounds() {}
void ReleaseAudio() {}
