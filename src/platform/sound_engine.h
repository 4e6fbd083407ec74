// The audio engine interface: a mastering voice and source voices that play one submitted
// buffer. The desktop backend implements it over SDL audio.
#pragma once

class AudioEngine {
 public:
  virtual ~AudioEngine() = default;
};
