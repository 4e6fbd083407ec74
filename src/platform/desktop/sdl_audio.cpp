// The audio engine over SDL2 audio: the mastering voice is the default output device opened for
// float samples at its own rate and channel count; our mixer fills it from SDL's audio thread.
#include <SDL2/SDL.h>

#include <cstdio>

#include "platform/desktop/desktop.h"
#include "platform/sound_mixer.h"

namespace {

// The device's callback runs on SDL's audio thread and reaches the mixer through a plain pointer,
// so the device must be closed before the mixer goes. The destructor body does that ahead of the
// base class's members, then gives back the audio subsystem that CreateSdlAudioEngine started.
class SdlAudioEngine : public MixingAudioEngine {
 public:
  ~SdlAudioEngine() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the audio thread to finish
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool CreateMasteringVoice() override {
    // A second call keeps the open device.
    if (device_ != 0) return true;
    SDL_AudioSpec wanted{};
    SDL_AudioSpec preferred{};
    if (SDL_GetDefaultAudioInfo(nullptr, &preferred, 0) == 0 && preferred.freq > 0 &&
        preferred.channels > 0) {
      wanted.freq = preferred.freq;
      wanted.channels = preferred.channels;
    } else {
      wanted.freq = 48000;
      wanted.channels = 2;
    }
    if (wanted.channels > 8) wanted.channels = 2;
    // Rate and channel count may differ in what is obtained, but a format change is not allowed:
    // SDL converts if it must, and Fill can treat the stream as floats.
    wanted.format = AUDIO_F32SYS;
    wanted.samples = 1024;
    wanted.callback = &SdlAudioEngine::Fill;
    wanted.userdata = mixer_.get();
    SDL_AudioSpec obtained{};
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
      std::fprintf(stderr, "Cinder Hollow: the audio device cannot be opened (%s)\n",
                   SDL_GetError());
      return false;
    }
    if (obtained.channels < 1 || obtained.channels > 8 || obtained.freq <= 0) {
      std::fprintf(stderr, "Cinder Hollow: the audio device offers %d channels at %d Hz\n",
                   obtained.channels, obtained.freq);
      SDL_CloseAudioDevice(device_);
      device_ = 0;
      return false;
    }
    // The mixer learns the obtained layout while the device is still paused, before Fill is asked
    // for sound.
    mixer_->SetOutput(obtained.freq, obtained.channels);
    SDL_PauseAudioDevice(device_, 0);  // opened paused; silence until a voice starts
    return true;
  }

 private:
  static void SDLCALL Fill(void* userdata, Uint8* stream, int length) {
    auto* mixer = static_cast<SoundMixer*>(userdata);
    int channels = mixer->OutputChannels();
    if (channels <= 0) {
      SDL_memset(stream, 0, static_cast<size_t>(length));
      return;
    }
    // Whole frames only: 8192 bytes in stereo are 8192 / (4 x 2) = 1024 frames. Bytes left over
    // from a partial frame are silenced below.
    size_t frames = static_cast<size_t>(length) / (sizeof(float) * static_cast<size_t>(channels));
    mixer->Mix(reinterpret_cast<float*>(stream), frames);
    size_t filled = frames * sizeof(float) * static_cast<size_t>(channels);
    SDL_memset(stream + filled, 0, static_cast<size_t>(length) - filled);
  }

  SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioEngine> CreateSdlAudioEngine() {
  // Started before the engine exists, so that its destructor has a matching start to undo; on
  // failure no engine is made.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "Cinder Hollow: SDL audio cannot start (%s); playing without sound\n",
                 SDL_GetError());
    return nullptr;
  }
  return std::make_unique<SdlAudioEngine>();
}
