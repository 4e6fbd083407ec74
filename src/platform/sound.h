// The audio engine, its mastering voice and the three prepared sounds.
#pragma once

// Engine start-up, called inside InitGraphics: the engine (kept only when it starts), then the
// mastering voice.
void StartAudioEngine();
void CreateMasteringVoice();
// Reads the three WAV files from the sounds folder into prepared voices.
void LoadSounds();
// Releases the voices and the engine.
void ReleaseAudio();
