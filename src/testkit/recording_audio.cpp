/*
 * Wraps the mixing audio engine so that tests can read which calls were made and still get real
 * mixed sound. Each source voice is a wrapper that logs a line and then passes the call to the
 * mixer's own voice. Engine and voices append to one shared list, so its lines show the order of
 * calls across all voices.
 */
#include "testkit/recording_audio.h"

#include <cstdio>

// A mixer voice that writes each call into the engine's list first.
class RecordingAudioEngine::Voice : public SourceVoice {
 public:
  Voice(std::shared_ptr<std::vector<std::string>> calls, int number,
        std::unique_ptr<SourceVoice> inner)
      : calls_(std::move(calls)), number_(number), inner_(std::move(inner)) {}

  void SetVolume(float volume) override {
    char text[64];
    // %g drops trailing zeros, so a volume of 0.5 is logged as "0.5" and 1 as "1".
    std::snprintf(text, sizeof text, "SetVolume %d %g", number_, volume);
    calls_->push_back(text);
    inner_->SetVolume(volume);
  }
  float Volume() const override { return inner_->Volume(); }
  void SubmitBuffer(const AudioBuffer& buffer) override {
    char text[64];
    std::snprintf(text, sizeof text, "SubmitBuffer %d %u 0x%x%s", number_, buffer.audioBytes,
                  buffer.flags, buffer.loop ? " loop" : "");
    calls_->push_back(text);
    inner_->SubmitBuffer(buffer);
  }
  void Start() override {
    calls_->push_back("Start " + std::to_string(number_));
    inner_->Start();
  }
  void Stop() override {
    calls_->push_back("Stop " + std::to_string(number_));
    inner_->Stop();
  }
  // Queries go straight through and leave no line in the list.
  bool Started() const override { return inner_->Started(); }
  bool BufferQueued() const override { return inner_->BufferQueued(); }
  uint64_t FramesPlayed() const override { return inner_->FramesPlayed(); }

 private:
  std::shared_ptr<std::vector<std::string>> calls_;
  int number_;
  std::unique_ptr<SourceVoice> inner_;
};

bool RecordingAudioEngine::CreateMasteringVoice() {
  // The refusal returns before the mixer's output is set, so a failed call leaves the mixer as it
  // was.
  if (masteringFails_) {
    calls_->push_back("CreateMasteringVoice refused");
    return false;
  }
  calls_->push_back("CreateMasteringVoice");
  mixer_->SetOutput(outputRate_, outputChannels_);
  return true;
}

std::unique_ptr<SourceVoice> RecordingAudioEngine::CreateSourceVoice(const uint8_t* format,
                                                                     size_t formatSize) {
  std::unique_ptr<SourceVoice> inner = MixingAudioEngine::CreateSourceVoice(format, formatSize);
  if (!inner) {
    calls_->push_back("CreateSourceVoice refused");
    return nullptr;
  }
  // The number is taken only after the mixer has accepted the format, so a refusal between voices
  // 0 and 1 leaves no gap.
  int number = voicesCreated_++;
  calls_->push_back("CreateSourceVoice " + std::to_string(number));
  return std::make_unique<Voice>(calls_, number, std::move(inner));
}

std::vector<float> RecordingAudioEngine::Render(size_t frames) {
  // One float per channel and frame: 441 frames in stereo make 882 values. Each call advances the
  // mix, so successive calls give successive stretches of sound.
  std::vector<float> out(frames * static_cast<size_t>(mixer_->OutputChannels()));
  mixer_->Mix(out.data(), frames);
  return out;
}
