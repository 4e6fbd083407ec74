// The three chest and item sounds, synthesised: 16-bit mono PCM at 44.1 kHz.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "generator.h"
#include "mesh.h"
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

void Normalise(Samples& s, double peak) {
  double m = 1e-9;
  for (double v : s) m = std::max(m, std::fabs(v));
  for (double& v : s) v *= peak / m;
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
    ok &= WriteFileBytes(soundsDir + "/chest_open.wav", WavBytes(s, ""));
  }
  {
    // Lid falling shut: a short creak, a wooden thump and the latch catching.
    Samples s(At(0.62), 0.0);
    AddCreak(s, 0.005, 0.2, 120, 70, 1.8, rng);
    AddThud(s, 0.19, 1.0, rng);
    AddClick(s, 0.27, 0.35, 2100, rng);
    Normalise(s, 0.85);
    ok &= WriteFileBytes(soundsDir + "/chest_close.wav", WavBytes(s, "Chest close"));
  }
  {
    // Using an empty hand: two muted low blips, the second lower.
    Samples s(At(0.3), 0.0);
    AddBonk(s, 0.0, 0.11, 196, 1.0);
    AddBonk(s, 0.12, 0.16, 147, 1.0);
    Normalise(s, 0.7);
    ok &= WriteFileBytes(soundsDir + "/use_nothing.wav", WavBytes(s, ""));
  }
  return ok;
}

}  // namespace assets
