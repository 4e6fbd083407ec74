// An audio engine without a device for tests: it keeps every call made on it and on its voices,
// and mixes through the same mixer as the SDL engine, pulled by the test instead of a device.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/sound_mixer.h"

class RecordingAudioEngine : public MixingAudioEngine {
 public:
  explicit RecordingAudioEngine(int outputRate = 44100, int outputChannels = 2)
      : outputRate_(outputRate), outputChannels_(outputChannels) {}

  // The mastering voice is refused when set.
  void SetMasteringFails(bool fails) { masteringFails_ = fails; }

  bool CreateMasteringVoice() override;
  std::unique_ptr<SourceVoice> CreateSourceVoice(const uint8_t* format, size_t formatSize) override;

  // The next frames of output (interleaved), as a device would pull them.
  std::vector<float> Render(size_t frames);

  // One line a call: "CreateMasteringVoice", "CreateMasteringVoice refused",
  // "CreateSourceVoice 0" (voices numbered in order of creation), "CreateSourceVoice refused",
  // "SetVolume 0 0.4", "SubmitBuffer 0 1234 0x40" (bytes, flags; " loop" after a looping buffer),
  // "Start 0", "Stop 0".
  const std::vector<std::string>& calls() const { return *calls_; }
  int voicesCreated() const { return voicesCreated_; }

 private:
  class Voice;
  int outputRate_, outputChannels_;
  bool masteringFails_ = false;
  int voicesCreated_ = 0;
  // Shared with the voices, which may outlive the engine.
  std::shared_ptr<std::vector<std::string>> calls_ = std::make_shared<std::vector<std::string>>();
};
