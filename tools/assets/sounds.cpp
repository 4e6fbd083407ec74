// The chest and item sounds, the sound of every shot type and the range's plate being struck,
// synthesised: 16-bit mono PCM at 44.1 kHz.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "generator.h"
#include "mesh.h"
#include "content/manifest.h"
#include "rng.h"

namespace assets {

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

using Samples = std::vector<double>;

int At(double seconds) {
  return static_cast<int>(seconds * kRate);
}

// Two-pole band-pass resonator (constant peak gain).
class Resonator {
 public:
  Resonator(double freq, double q) {
    double w = kTau * freq / kRate, alpha = std::sin(w) / (2 * q);
    double a0 = 1 + alpha;
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2 * std::cos(w) / a0;
    a2_ = (1 - alpha) / a0;
  }
  double Step(double x) {
    double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_, b2_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

class LowPass {
 public:
  explicit LowPass(double cutoff) : k_(1 - std::exp(-kTau * cutoff / kRate)) {}
  double Step(double x) { return y_ += k_ * (x - y_); }

 private:
  double k_, y_ = 0;
};

// A hinge creak: stick-slip pulses whose rate follows `rate(t)`, ringing through wood modes.
void AddCreak(Samples& out, double start, double length, double rate0, double rate1, double gain,
              Rng& rng) {
  Resonator modes[3] = {{520, 9}, {1150, 12}, {2300, 14}};
  const double mix[3] = {1.0, 0.6, 0.3};
  double phase = 0;
  int n = At(length);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / n;
    double rate = rate0 + (rate1 - rate0) * t + 14 * std::sin(kTau * 3.1 * t * length);
    phase += rate * (1 + 0.25 * (rng.Uniform() - 0.5)) / kRate;
    double pulse = 0;
    if (phase >= 1) {
      phase -= 1;
      pulse = 1.0 + 0.4 * (rng.Uniform() - 0.5);
    }
    double env = std::sin(kPi * t);
    env = env * env * (0.6 + 0.4 * std::sin(kTau * 5.3 * t * length));
    double s = 0;
    for (int k = 0; k < 3; ++k) s += mix[k] * modes[k].Step(pulse);
    size_t j = static_cast<size_t>(At(start) + i);
    if (j < out.size()) out[j] += gain * env * s * 6;
  }
}

// A wooden thump: a falling low tone with a burst of dull noise.
void AddThud(Samples& out, double start, double gain, Rng& rng) {
  LowPass dull(600);
  double ph = 0;
  int n = At(0.32);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = 62 + 70 * std::exp(-t / 0.03);
    ph += kTau * f / kRate;
    double tone = std::sin(ph) * std::exp(-t / 0.085);
    double noise = dull.Step(rng.Uniform() * 2 - 1) * std::exp(-t / 0.025) * 2.5;
    double attack = std::min(1.0, t / 0.002);
    size_t j = static_cast<size_t>(At(start) + i);
    if (j < out.size()) out[j] += gain * attack * (tone + noise);
  }
}

// A metal latch: a short noise tick with two ringing partials.
void AddClick(Samples& out, double start, double gain, double pitch, Rng& rng) {
  Resonator ring1(pitch, 30), ring2(pitch * 2.76, 40);
  int n = At(0.09);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double tick = (rng.Uniform() * 2 - 1) * std::exp(-t / 0.0015);
    double s = tick * 0.5 + 4 * ring1.Step(tick) * std::exp(-t / 0.03) +
               3 * ring2.Step(tick) * std::exp(-t / 0.02);
    size_t j = static_cast<size_t>(At(start) + i);
    if (j < out.size()) out[j] += gain * s;
  }
}

// A dull, muted "no" buzz: a short square-ish tone through a low-pass.
void AddBonk(Samples& out, double start, double length, double freq, double gain) {
  LowPass muffle(900);
  double ph = 0;
  int n = At(length);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    ph += freq * (1 - 0.08 * t / length) / kRate;
    double sq = std::tanh(3 * std::sin(kTau * ph));
    double env = std::min(1.0, t / 0.004) * std::exp(-t / (length * 0.45));
    size_t j = static_cast<size_t>(At(start) + i);
    if (j < out.size()) out[j] += gain * env * muffle.Step(sq);
  }
}

// A rifle crack: a hard noise burst through a bright resonance over a short low thump.
void AddCrack(Samples& out, double gain, Rng& rng) {
  Resonator bright(2300, 1.6), body(420, 2.5);
  LowPass dull(1800);
  double ph = 0;
  int n = At(0.16);
  for (int i = 0; i < n && i < static_cast<int>(out.size()); ++i) {
    double t = static_cast<double>(i) / kRate;
    double noise = rng.Uniform() * 2 - 1;
    double burst = noise * std::exp(-t / 0.006);
    ph += kTau * (95 + 160 * std::exp(-t / 0.012)) / kRate;
    double thump = std::sin(ph) * std::exp(-t / 0.035);
    double tail = dull.Step(noise) * std::exp(-t / 0.04) * 0.6;
    out[i] += gain * (3 * bright.Step(burst) + 1.5 * body.Step(burst) + 0.8 * thump + tail);
  }
}

// A held laser hum: a low tone with its harmonics and a slow beat, every component an exact
// number of cycles over the sound, so that it loops without a seam.
void AddHum(Samples& out, double gain) {
  // 110 Hz and its harmonics, a 220.0 + 2.5 Hz beat and a 5 Hz tremolo, whole cycles each.
  const double parts[][2] = {{110, 1.0}, {220, 0.5}, {330, 0.3}, {222.5, 0.25}, {550, 0.12}};
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double s = 0;
    for (const auto& p : parts) s += p[1] * std::sin(kTau * p[0] * t);
    double tremolo = 0.85 + 0.15 * std::sin(kTau * 5 * t);
    out[i] += gain * std::tanh(1.4 * s) * tremolo;
  }
}

// A Tesla zap: a buzzing saw whose pitch falls, broken by crackling sparks.
void AddZap(Samples& out, double gain, Rng& rng) {
  Resonator crackle(3200, 3);
  double ph = 0;
  int n = static_cast<int>(out.size());
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate, k = static_cast<double>(i) / n;
    ph += (180 + 260 * (1 - k)) * (1 + 0.08 * (rng.Uniform() - 0.5)) / kRate;
    double saw = 2 * (ph - std::floor(ph)) - 1;
    double spark = rng.Uniform() < 0.004 ? (rng.Uniform() * 2 - 1) * 6 : 0;
    double env = std::min(1.0, t / 0.003) * (1 - k) * (1 - k);
    out[i] += gain * env * (0.5 * std::tanh(2 * saw) + crackle.Step(spark));
  }
}

// A flame's whoosh: noise through a low-pass whose cutoff rises and falls with a soft swell.
void AddWhoosh(Samples& out, double gain, Rng& rng) {
  int n = static_cast<int>(out.size());
  double y1 = 0, y2 = 0;
  for (int i = 0; i < n; ++i) {
    double k = static_cast<double>(i) / n;
    double cutoff = 250 + 1400 * std::sin(kPi * std::min(1.0, k * 1.6));
    double c = 1 - std::exp(-kTau * cutoff / kRate);
    double noise = rng.Uniform() * 2 - 1;
    y1 += c * (noise - y1);
    y2 += c * (y1 - y2);
    double env = std::sin(kPi * std::pow(k, 0.6));
    out[i] += gain * env * y2 * 4;
  }
}

// A steel plate struck: a tick and three ringing partials of a disc.
void AddPing(Samples& out, double gain, Rng& rng) {
  Resonator p1(1250, 60), p2(2870, 80), p3(4110, 90);
  int n = static_cast<int>(out.size());
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double tick = (rng.Uniform() * 2 - 1) * std::exp(-t / 0.001);
    double s = 0.4 * tick + 6 * p1.Step(tick) * std::exp(-t / 0.18) +
               4 * p2.Step(tick) * std::exp(-t / 0.1) + 3 * p3.Step(tick) * std::exp(-t / 0.06);
    out[i] += gain * s;
  }
}

// Scales to the peak without touching the ends (a loop).
void ScaleToPeak(Samples& s, double peak) {
  double m = 1e-9;
  for (double v : s) m = std::max(m, std::fabs(v));
  for (double& v : s) v *= peak / m;
}

void Normalise(Samples& s, double peak) {
  ScaleToPeak(s, peak);
  // Short fades so the ends never click.
  int fade = At(0.004);
  for (int i = 0; i < fade && i < static_cast<int>(s.size()); ++i) {
    double k = static_cast<double>(i) / fade;
    s[i] *= k;
    s[s.size() - 1 - i] *= k;
  }
}

void Put16(std::string& b, uint32_t v) {
  b += static_cast<char>(v & 0xff);
  b += static_cast<char>((v >> 8) & 0xff);
}
void Put32(std::string& b, uint32_t v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16);
}

// An INFO sub-chunk; the text is NUL-terminated and padded so the size stays even.
std::string InfoChunk(const char id[4], const std::string& text) {
  std::string body = text;
  body += '\0';
  if (body.size() % 2) body += '\0';
  std::string c(id, 4);
  Put32(c, static_cast<uint32_t>(body.size()));
  return c + body;
}

std::string WavBytes(const Samples& s, const std::string& title) {
  std::string fmt = "fmt ";
  Put32(fmt, 16);
  Put16(fmt, 1);          // PCM
  Put16(fmt, 1);          // mono
  Put32(fmt, kRate);      // samples per second
  Put32(fmt, kRate * 2);  // bytes per second
  Put16(fmt, 2);          // block align
  Put16(fmt, 16);         // bits per sample
  std::string list;
  if (!title.empty()) {
    std::string info = "INFO" + InfoChunk("INAM", title) + InfoChunk("ISFT", "cinder-assets");
    list = "LIST";
    Put32(list, static_cast<uint32_t>(info.size()));
    list += info;
  }
  std::string data = "data";
  Put32(data, static_cast<uint32_t>(s.size() * 2));
  for (double v : s) {
    long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    Put16(data, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(q))));
  }
  std::string body = "WAVE" + fmt + list + data;
  std::string riff = "RIFF";
  Put32(riff, static_cast<uint32_t>(body.size()));
  return riff + body;
}

bool WriteSound(const std::string& soundsDir, std::string_view name, const std::string& bytes) {
  return WriteFileBytes(soundsDir + "/" + std::string(name), bytes);
}

}  // namespace

bool WriteSounds(const std::string& soundsDir) {
  Rng rng(0x50D5C4E57ull);
  bool ok = true;
  {
    // Lid coming up: the latch lets go, then the hinge creaks as it swings open.
    Samples s(At(0.78), 0.0);
    AddClick(s, 0.008, 0.45, 2400, rng);
    AddClick(s, 0.04, 0.25, 1900, rng);
    AddCreak(s, 0.07, 0.62, 45, 110, 2.6, rng);
    Normalise(s, 0.8);
    ok &= WriteSound(soundsDir, content::kChestOpenSound, WavBytes(s, ""));
  }
  {
    // Lid falling shut: a short creak, a wooden thump and the latch catching.
    Samples s(At(0.62), 0.0);
    AddCreak(s, 0.005, 0.2, 120, 70, 1.8, rng);
    AddThud(s, 0.19, 1.0, rng);
    AddClick(s, 0.27, 0.35, 2100, rng);
    Normalise(s, 0.85);
    ok &= WriteSound(soundsDir, content::kChestCloseSound, WavBytes(s, "Chest close"));
  }
  {
    // Using an empty hand: two muted low blips, the second lower.
    Samples s(At(0.3), 0.0);
    AddBonk(s, 0.0, 0.11, 196, 1.0);
    AddBonk(s, 0.12, 0.16, 147, 1.0);
    Normalise(s, 0.7);
    ok &= WriteSound(soundsDir, content::kUseNothingSound, WavBytes(s, ""));
  }
  {
    Samples s(At(0.16), 0.0);
    AddCrack(s, 1.0, rng);
    Normalise(s, 0.8);
    ok &= WriteSound(soundsDir, content::kRifleShotSound, WavBytes(s, ""));
  }
  {
    // 0.4 s: 44 cycles of 110 Hz, 2 of the tremolo, 1 of the 2.5 Hz beat.
    Samples s(At(0.4), 0.0);
    AddHum(s, 1.0);
    ScaleToPeak(s, 0.6);
    ok &= WriteSound(soundsDir, content::kLaserHumSound, WavBytes(s, ""));
  }
  {
    Samples s(At(0.25), 0.0);
    AddZap(s, 1.0, rng);
    Normalise(s, 0.7);
    ok &= WriteSound(soundsDir, content::kTeslaZapSound, WavBytes(s, ""));
  }
  {
    Samples s(At(0.35), 0.0);
    AddWhoosh(s, 1.0, rng);
    Normalise(s, 0.7);
    ok &= WriteSound(soundsDir, content::kFlameShotSound, WavBytes(s, ""));
  }
  {
    Samples s(At(0.45), 0.0);
    AddPing(s, 1.0, rng);
    Normalise(s, 0.75);
    ok &= WriteSound(soundsDir, content::kTargetHitSound, WavBytes(s, ""));
  }
  return ok;
}

}  // namespace assets
