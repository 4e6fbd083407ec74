// Our own small mixer behind the audio engines: it reads the format records of WAV files, keeps the
// source voices, and mixes the started ones into interleaved float output at the output's rate and
// channel count (linear resampling, mono spread to both sides, stereo folded for a mono output).
// The SDL engine pulls it from SDL's audio thread; the recording engine from the test.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sound_engine.h"

// Size of the format record that holds a "fmt " chunk (the extensible form, the longest one).
inline constexpr size_t kSoundFormatBytes = 40;

enum class WaveEncoding { Pcm, Float };

struct WaveFormat {
  WaveEncoding encoding = WaveEncoding::Pcm;
  int channels = 0;
  uint32_t sampleRate = 0;
  int bitsPerSample = 0;
  int blockAlign = 0;  // bytes of one frame (all channels)
};

// Reads a format record (the first bytes of a "fmt " chunk, at most kSoundFormatBytes are looked
// at). Playable: format 1 (integer PCM, 8-bit unsigned or 16-bit signed), 3 (IEEE float, 32-bit)
// or the extensible form 0xFFFE with the PCM or float sub-format; 1 or 2 channels; 1000 to 200000
// frames a second; a block size of channels x bits / 8. False otherwise, with the reason in *why.
bool ParseWaveFormat(const uint8_t* bytes, size_t size, WaveFormat* out,
                     std::string* why = nullptr);

class SoundMixer {
 public:
  struct VoiceState;

  // The output's rate and channel count (1 to 8; a stereo sound fills the first two).
  void SetOutput(int rate, int channels);
  bool HasOutput() const;
  int OutputChannels() const;
  // Writes frames x channels samples, each in -1..1; silence before SetOutput.
  void Mix(float* out, size_t frames);
  // A gain over every voice (1 = each as its own volume says), clamped to 0..1.
  void SetMasterVolume(float volume);
  float MasterVolume() const;

  // A voice for an already checked format; it stays registered until it is destroyed.
  static std::unique_ptr<SourceVoice> CreateVoice(std::shared_ptr<SoundMixer> mixer,
                                                  const WaveFormat& format);

 private:
  friend class MixerVoice;
  mutable std::mutex mutex_;
  int rate_ = 0;
  int channels_ = 0;
  float master_ = 1.0f;
  std::vector<VoiceState*> voices_;
};

// An engine whose voices play through a SoundMixer; the subclass opens the output (the mastering
// voice) and tells the mixer its rate and channels.
class MixingAudioEngine : public AudioEngine {
 public:
  MixingAudioEngine() : mixer_(std::make_shared<SoundMixer>()) {}
  std::unique_ptr<SourceVoice> CreateSourceVoice(const uint8_t* format, size_t formatSize) override;
  void SetMasterVolume(float volume) override { mixer_->SetMasterVolume(volume); }

 protected:
  std::shared_ptr<SoundMixer> mixer_;
};
