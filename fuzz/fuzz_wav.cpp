// The WAV chunk reader and voice creation on any bytes: a sound either loads into a voice of the
// recording engine that then plays and mixes without reading outside its samples, or is refused
// with its slot left empty. The chunk walk (FindRiffChunk) gets the same bytes.
#include <cstdint>
#include <cstdlib>

#include "state/sound.h"
#include "platform/decode/wav.h"
#include "testkit/recording_audio.h"

namespace {

bool SlotEmpty(const SoundSlot& slot) {
  for (uint8_t b : slot.format)
    if (b != 0) return false;
  return !slot.voice && slot.samples.empty() && slot.buffer.audioBytes == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RecordingAudioEngine engine(44100, 2);
  if (!engine.CreateMasteringVoice()) std::abort();
  audioEngine = &engine;

  {
    SoundSlot slot;
    if (LoadSoundFromMemory(data, size, "fuzz.wav", 0.4f, &slot)) {
      if (slot.buffer.audioBytes != slot.samples.size()) std::abort();
      // Played twice (a restart), with enough output pulled to reach the end of short sounds.
      PlaySound(slot);
      engine.Render(512);
      PlaySound(slot);
      for (int i = 0; i < 4; ++i) engine.Render(4096);
    } else if (!SlotEmpty(slot)) {
      std::abort();
    }
  }

  uint32_t dataSize = 0, dataPosition = 0;
  for (uint32_t code : {kChunkRiff, kChunkFmt, kChunkData}) {
    // A chunk that is found starts inside the bytes.
    if (FindRiffChunk(data, size, code, &dataSize, &dataPosition) && dataPosition > size)
      std::abort();
  }

  audioEngine = nullptr;
  return 0;
}
