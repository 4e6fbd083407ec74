/*
 * Turns WAV format records into voices and mixes the started ones into clamped float output. A
 * format that ParseWaveFormat accepts becomes a MixerVoice, which registers its VoiceState in the
 * mixer's list; Mix walks that list. One mutex guards the registered states and the output
 * settings, so voices can be controlled on one thread while another mixes. A voice's position is
 * kept as a count of output frames, from which the source frame is worked out afresh. SetOutput
 * must come before CreateSourceVoice, which gives null without an output.
 */
#include "platform/sound_mixer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The tail shared by the PCM and float sub-format identifiers of the extensible form, as stored
// (bytes 4 to 15 of the identifier; bytes 0 to 3 hold the format number).
constexpr uint8_t kSubFormatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                        0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Assembled byte by byte, lowest first, so neither the pointer's alignment nor the processor's
// byte order matters.
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool Refuse(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

}  // namespace

// *out is written only on success; a refusal leaves it as it was.
bool ParseWaveFormat(const uint8_t* bytes, size_t size, WaveFormat* out, std::string* why) {
  if (size < 16) return Refuse(why, "format record of " + std::to_string(size) + " bytes");
  uint16_t tag = U16(bytes);
  int channels = U16(bytes + 2);
  uint32_t rate = U32(bytes + 4);
  int blockAlign = U16(bytes + 12);
  int bits = U16(bytes + 14);
  if (tag == kFormatExtensible) {
    // The size is tested first so that the reads up to byte 39 stay inside the record.
    if (size < kSoundFormatBytes || U16(bytes + 16) < 22 ||
        std::memcmp(bytes + 28, kSubFormatTail, sizeof kSubFormatTail) != 0)
      return Refuse(why, "extensible format without a known sub-format");
    uint32_t sub = U32(bytes + 24);
    if (sub != kFormatPcm && sub != kFormatFloat)
      return Refuse(why, "extensible sub-format " + std::to_string(sub));
    tag = static_cast<uint16_t>(sub);
  }
  WaveFormat format;
  if (tag == kFormatPcm && (bits == 8 || bits == 16)) {
    format.encoding = WaveEncoding::Pcm;
  } else if (tag == kFormatFloat && bits == 32) {
    format.encoding = WaveEncoding::Float;
  } else {
    return Refuse(
        why, "format " + std::to_string(tag) + " with " + std::to_string(bits) + " bits a sample");
  }
  if (channels < 1 || channels > 2) return Refuse(why, std::to_string(channels) + " channels");
  if (rate < 1000 || rate > 200000) return Refuse(why, std::to_string(rate) + " frames a second");
  // After the checks above the block size can only be 1, 2, 4 or 8, never 0, and SubmitBuffer
  // relies on that when it divides by it.
  if (blockAlign != channels * bits / 8)
    return Refuse(why, "block size " + std::to_string(blockAlign));
  format.channels = channels;
  format.sampleRate = rate;
  format.bitsPerSample = bits;
  format.blockAlign = blockAlign;
  *out = format;
  return true;
}

struct SoundMixer::VoiceState {
  WaveFormat format;
  float volume = 1.0f;
  const uint8_t* data = nullptr;
  uint64_t frames = 0;        // whole frames in the held buffer
  uint64_t outputFrames = 0;  // output frames mixed from the held buffer
  bool started = false;
  bool queued = false;
  bool loop = false;

  // Source frame reached after the mixed output frames, with the fraction towards the next one.
  uint64_t SourceFrame(int outputRate, double* fraction) const {
    // Worked out from the whole count, so rounding does not build up. A 22050 Hz sound on a 44100
    // Hz output after 3 frames: 66150 / 44100 gives source frame 1, fraction 0.5.
    uint64_t scaled = outputFrames * format.sampleRate;
    *fraction = static_cast<double>(scaled % static_cast<uint64_t>(outputRate)) / outputRate;
    return scaled / static_cast<uint64_t>(outputRate);
  }

  float Sample(uint64_t frame, int channel) const {
    const uint8_t* p = data + frame * static_cast<uint64_t>(format.blockAlign) +
                       channel * (format.bitsPerSample / 8);
    if (format.encoding == WaveEncoding::Float) return std::bit_cast<float>(U32(p));
    // Unsigned bytes have their silence at 128: 0 gives -1 and 255 gives 127/128.
    if (format.bitsPerSample == 8) return (static_cast<int>(p[0]) - 128) / 128.0f;
    return static_cast<int16_t>(U16(p)) / 32768.0f;
  }
};

class MixerVoice : public SourceVoice {
 public:
  // The mixer keeps the address of state_, so the format is filled in before Mix can see it. The
  // shared pointer keeps the mixer and its mutex alive until the destructor has unregistered the
  // voice.
  MixerVoice(std::shared_ptr<SoundMixer> mixer, const WaveFormat& format)
      : mixer_(std::move(mixer)) {
    state_.format = format;
    std::lock_guard lock(mixer_->mutex_);
    mixer_->voices_.push_back(&state_);
  }
  ~MixerVoice() override {
    // Waits for a running Mix to finish, after which no later one can reach this state.
    std::lock_guard lock(mixer_->mutex_);
    std::erase(mixer_->voices_, &state_);
  }

  void SetVolume(float volume) override {
    std::lock_guard lock(mixer_->mutex_);
    state_.volume = volume;
  }
  float Volume() const override {
    std::lock_guard lock(mixer_->mutex_);
    return state_.volume;
  }
  void SubmitBuffer(const AudioBuffer& buffer) override {
    std::lock_guard lock(mixer_->mutex_);
    state_.data = buffer.audioData;
    // Whole frames only: 10 bytes at 4 a frame make 2. Null data counts as no frames, so the voice
    // is never queued and Mix does not read it.
    state_.frames = buffer.audioData ? buffer.audioBytes / state_.format.blockAlign : 0;
    state_.outputFrames = 0;
    state_.queued = state_.frames > 0;
    state_.loop = buffer.loop;
  }
  void Start() override {
    std::lock_guard lock(mixer_->mutex_);
    state_.started = true;
  }
  void Stop() override {
    std::lock_guard lock(mixer_->mutex_);
    state_.started = false;
  }
  bool Started() const override {
    std::lock_guard lock(mixer_->mutex_);
    return state_.started;
  }
  bool BufferQueued() const override {
    std::lock_guard lock(mixer_->mutex_);
    return state_.queued;
  }
  uint64_t FramesPlayed() const override {
    std::lock_guard lock(mixer_->mutex_);
    // A buffer that has run out reports its full length, and a voice that never had one reports 0.
    // While a loop plays, the figure is the position within the current round.
    if (!state_.queued) return state_.frames;
    if (mixer_->rate_ <= 0) return 0;
    double fraction;
    return state_.SourceFrame(mixer_->rate_, &fraction);
  }

 private:
  std::shared_ptr<SoundMixer> mixer_;
  SoundMixer::VoiceState state_;
};

void SoundMixer::SetOutput(int rate, int channels) {
  std::lock_guard lock(mutex_);
  rate_ = rate > 0 ? rate : 0;
  channels_ = std::clamp(channels, 0, 8);
}

bool SoundMixer::HasOutput() const {
  std::lock_guard lock(mutex_);
  return rate_ > 0 && channels_ > 0;
}

int SoundMixer::OutputChannels() const {
  std::lock_guard lock(mutex_);
  return channels_;
}

// The caller's buffer must hold frames x OutputChannels() floats. The lock is held for the whole
// block, so changes to a voice take effect between blocks.
void SoundMixer::Mix(float* out, size_t frames) {
  std::lock_guard lock(mutex_);
  const int channels = channels_;
  // Cleared first because the voices are added into it.
  std::fill(out, out + frames * static_cast<size_t>(channels), 0.0f);
  if (rate_ <= 0 || channels <= 0) return;
  for (VoiceState* v : voices_) {
    if (!v->started || !v->queued) continue;
    for (size_t i = 0; i < frames; ++i) {
      double t;
      uint64_t frame = v->SourceFrame(rate_, &t);
      // Reached when the next output frame would read past the held data; a buffer that does not
      // loop leaves the rest of the block to the other voices.
      if (frame >= v->frames) {
        if (!v->loop) {
          v->queued = false;
          break;
        }
        v->outputFrames = 0;  // round again from the first frame
        frame = v->SourceFrame(rate_, &t);
      }
      // The last frame has no successor and is blended with itself, which avoids reading beyond
      // the data.
      uint64_t next = frame + 1 < v->frames ? frame + 1 : frame;
      // Two are enough, as ParseWaveFormat accepts no more than 2 channels.
      float s[2];
      for (int c = 0; c < v->format.channels; ++c) {
        float a = v->Sample(frame, c);
        // Linear blend: samples 0.2 and 0.6 at fraction 0.5 give 0.4.
        if (t != 0) a = static_cast<float>(a + (v->Sample(next, c) - a) * t);
        s[c] = a * v->volume * master_;
      }
      float* o = out + i * static_cast<size_t>(channels);
      if (v->format.channels == 1) {
        o[0] += s[0];
        if (channels > 1) o[1] += s[0];
      } else if (channels == 1) {
        // Halved so that two full-scale sides do not exceed full scale.
        o[0] += 0.5f * (s[0] + s[1]);
      } else {
        o[0] += s[0];
        o[1] += s[1];
      }
      ++v->outputFrames;
    }
    double t;
    // Catches a buffer whose last frame was also the last of this block, so BufferQueued turns
    // false now and not one Mix later.
    if (v->queued && !v->loop && v->SourceFrame(rate_, &t) >= v->frames) v->queued = false;
  }
  for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) {
    float x = out[i];
    // The sum of several voices can pass full scale and is cut to it. x == x fails only for NaN,
    // which float data may contain; that becomes silence.
    out[i] = x >= 1.0f ? 1.0f : (x <= -1.0f ? -1.0f : (x == x ? x : 0.0f));
  }
}

std::unique_ptr<SourceVoice> SoundMixer::CreateVoice(std::shared_ptr<SoundMixer> mixer,
                                                     const WaveFormat& format) {
  return std::make_unique<MixerVoice>(std::move(mixer), format);
}

std::unique_ptr<SourceVoice> MixingAudioEngine::CreateSourceVoice(const uint8_t* format,
                                                                  size_t formatSize) {
  WaveFormat parsed;
  // HasOutput releases the mutex before returning; the voice's constructor locks it again, and a
  // std::mutex must not be locked twice by one thread.
  if (!mixer_->HasOutput() || !format ||
      !ParseWaveFormat(format, std::min(formatSize, kSoundFormatBytes), &parsed))
    return nullptr;
  return mixer_->CreateVoice(mixer_, parsed);
}

void SoundMixer::SetMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  master_ = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
}

float SoundMixer::MasterVolume() const {
  std::lock_guard lock(mutex_);
  return master_;
}
