// The audio engine interface: a mastering voice (the output device) and source voices that each
// play one submitted buffer of samples into it. The desktop backend implements it over SDL audio;
// the recording engine (recording_audio.h) implements it for tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

// Buffer flag: no further buffer follows this one.
inline constexpr uint32_t kBufferEndOfStream = 0x40;

// One buffer of samples in the voice's format. The bytes stay owned by the caller and must live
// while the voice holds the buffer.
struct AudioBuffer {
  uint32_t flags = 0;
  uint32_t audioBytes = 0;
  const uint8_t* audioData = nullptr;
  bool loop = false;  // plays from its first frame again at its end, until the voice is stopped
};

class SourceVoice {
 public:
  virtual ~SourceVoice() = default;

  // Gain applied to every sample from the next one mixed on (1 = as recorded).
  virtual void SetVolume(float volume) = 0;
  virtual float Volume() const = 0;
  // The voice holds one buffer: submitting replaces what it held and plays from the first frame.
  // Trailing bytes that do not make a whole frame are not played.
  virtual void SubmitBuffer(const AudioBuffer& buffer) = 0;
  // Start plays the held buffer from where it stands; Stop pauses it there. A started voice stays
  // started after its buffer ends (it then plays silence).
  virtual void Start() = 0;
  virtual void Stop() = 0;

  virtual bool Started() const = 0;
  // True while a submitted buffer has frames left to play.
  virtual bool BufferQueued() const = 0;
  // Frames of the held buffer played so far.
  virtual uint64_t FramesPlayed() const = 0;
};

class AudioEngine {
 public:
  virtual ~AudioEngine() = default;

  // Opens the output at the device's own rate and channel count; false when there is none.
  virtual bool CreateMasteringVoice() = 0;
  // A voice for samples described by a format record (the bytes of a WAV file's "fmt " chunk):
  // integer PCM of 8 or 16 bits, IEEE float of 32 bits, 1 or 2 channels, any rate, converted to
  // the output's format as it plays. Null without a mastering voice or for a format it cannot
  // play (see ParseWaveFormat).
  virtual std::unique_ptr<SourceVoice> CreateSourceVoice(const uint8_t* format,
                                                         size_t formatSize) = 0;
  // A gain over every voice's output, 0..1 (1 when never set). An engine without one ignores it.
  virtual void SetMasterVolume(float volume) { (void)volume; }
};
