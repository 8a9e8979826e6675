/*
 * Builds each named sound as a vector of mono floats from sines, saws and filtered noise. Make
 * picks a recipe by name; the recipes add layers into one buffer and finish with Normalize, so the
 * gains inside a recipe only set the balance between its layers and the peak passed last sets the
 * loudness. Randomness comes from Noise generators with fixed seeds, so adding or removing a draw
 * changes what the later draws in that recipe give.
 */
#include "platform/desktop/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// One full turn in radians.
static constexpr float kTau = 6.2831853f;

namespace {

struct Noise {
    uint32_t s;
    // Xorshift stays at zero forever once its state is zero, so a zero seed is replaced by 1.
    explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
    float Next() {  // -1..1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The low 24 bits fit a float exactly; dividing by 2^23 gives 0 up to just under 2, then
        // the shift centres it on zero.
        return static_cast<float>(s & 0xFFFFFF) / 8388608.0f - 1.0f;
    }
    // From 0 up to, but not including, 1.
    float Uniform() { return (Next() + 1) * 0.5f; }
};

// One-pole low-pass: y += a (x - y).
struct LowPass {
    float a, y = 0;
    // The coefficient follows from the cutoff: 900 Hz at 44100 gives 1 - exp(-0.128), about 0.12,
    // so each step moves 12% of the way to the input.
    LowPass(float cutoff, int rate) : a(1 - std::exp(-kTau * cutoff / rate)) {}
    float Step(float x) { return y += a * (x - y); }
};

void Normalize(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // A silent buffer is left alone, which avoids dividing by zero.
    if (m > 0) for (float& v : s) v *= peak / m;
}

// A loop that joins without a click: the tail fades into the head.
void Seamless(std::vector<float>& s, int fade) {
    // Head and tail must not overlap, so a buffer too short for both fades stays as it is and
    // keeps its full length.
    if (static_cast<int>(s.size()) <= 2 * fade) return;
    size_t n = s.size() - static_cast<size_t>(fade);
    for (int i = 0; i < fade; i++) {
        float t = static_cast<float>(i) / fade;
        // At i = 0 the result is purely s[n], the sample that followed s[n - 1]. As the loop will
        // end at n - 1, wrapping to the start carries on the original waveform.
        s[static_cast<size_t>(i)] = s[static_cast<size_t>(i)] * t + s[n + static_cast<size_t>(i)] * (1 - t);
    }
    // The tail now lives in the head, so the loop is shorter by the fade: 6.5 s with a half-second
    // fade leaves 6 s.
    s.resize(n);
}

// A shouting or murmuring voice: a buzzing saw through a low-pass, with vibrato.
void AddVoice(std::vector<float>& out, int rate, float start, float dur, float f0, float gain, float fall, Noise& rnd) {
    LowPass lp(900 + 600 * rnd.Uniform(), rate);
    float phase = 0, vib = rnd.Uniform() * kTau;
    int a = static_cast<int>(start * rate), n = static_cast<int>(dur * rate);
    // A voice that runs past the end of the buffer is cut there, so callers need not fit start
    // plus duration inside it.
    for (int i = 0; i < n && a + i < static_cast<int>(out.size()); i++) {
        float t = static_cast<float>(i) / rate;
        // Rises over 80 ms and falls over the last 150 ms, so voices start and stop without
        // clicks.
        float env = std::min(1.0f, t / 0.08f) * std::min(1.0f, (dur - t) / 0.15f);
        // The pitch slides down by the fraction fall over the voice: 300 Hz with 0.15 ends near
        // 255, with a 2% wobble on top.
        float f = f0 * (1 - fall * t / dur) * (1 + 0.02f * std::sin(vib + t * 30));
        phase += f / rate;
        // Phase is kept in 0..1, counted in cycles, so that 2 * phase - 1 is the saw.
        phase -= std::floor(phase);
        out[static_cast<size_t>(a + i)] += lp.Step(2 * phase - 1) * env * gain;
    }
}

std::vector<float> Click(int rate) {
    Noise rnd(3);
    std::vector<float> s(static_cast<size_t>(0.03 * rate));
    for (size_t i = 0; i < s.size(); i++) {
        float t = static_cast<float>(i) / rate;
        // A 2 ms noise burst gives the attack and a slightly longer 1800 Hz ping gives the body.
        s[i] = rnd.Next() * std::exp(-t / 0.002f) * 0.5f + std::sin(kTau * 1800 * t) * std::exp(-t / 0.006f);
    }
    Normalize(s, 0.45f);
    return s;
}

std::vector<float> Thump(int rate, float dur, float fHigh, float fLow, float decay, float noise, float peak, uint32_t seed) {
    Noise rnd(seed);
    LowPass lp(2200, rate);
    std::vector<float> s(static_cast<size_t>(dur * rate));
    float phase = 0;
    for (size_t i = 0; i < s.size(); i++) {
        float t = static_cast<float>(i) / rate;
        // The pitch drops from fHigh towards fLow with a 40 ms time constant: for the kick, 150 Hz
        // falls to about 84 after 40 ms on its way to 45.
        float f = fLow + (fHigh - fLow) * std::exp(-t / 0.04f);
        // The phase is summed step by step because the frequency changes; sin(kTau * f * t) with a
        // moving f would give the wrong pitch.
        phase += kTau * f / rate;
        s[i] = std::sin(phase) * std::exp(-t / decay) + lp.Step(rnd.Next()) * noise * std::exp(-t / 0.012f);
    }
    Normalize(s, peak);
    return s;
}

std::vector<float> Post(int rate) {
    Noise rnd(5);
    const float f[] = {440, 1021, 1642, 2390, 3370};
    const float d[] = {0.7f, 0.45f, 0.3f, 0.2f, 0.12f};
    std::vector<float> s(static_cast<size_t>(1.3 * rate));
    for (size_t i = 0; i < s.size(); i++) {
        float t = static_cast<float>(i) / rate;
        float v = rnd.Next() * 0.6f * std::exp(-t / 0.004f);
        // Struck metal: the partials are not multiples of the first, and the higher ones start
        // weaker and die sooner, from 0.7 s down to 0.12 s.
        for (int k = 0; k < 5; k++) v += std::sin(kTau * f[k] * t) * std::exp(-t / d[k]) / (1 + k * 0.4f);
        s[i] = v;
    }
    Normalize(s, 0.55f);
    return s;
}

std::vector<float> Whistle(int rate) {
    Noise rnd(7);
    LowPass breath(4000, rate);
    std::vector<float> s(static_cast<size_t>(0.85 * rate));
    float phase = 0;
    for (size_t i = 0; i < s.size(); i++) {
        float t = static_cast<float>(i) / rate;
        float env = std::min(1.0f, t / 0.02f) * std::min(1.0f, (0.85f - t) / 0.06f);
        float trill = 0.6f + 0.4f * std::sin(kTau * 28 * t);  // the pea rattling
        // The pitch wobbles by 60 Hz at the same 28 Hz rate as the loudness, so both flutter
        // together.
        phase += kTau * (2950 + 60 * std::sin(kTau * 28 * t)) / rate;
        s[i] = (std::sin(phase) + 0.15f * std::sin(2 * phase)) * trill * env + breath.Step(rnd.Next()) * 0.08f * env;
    }
    Normalize(s, 0.4f);
    return s;
}

// Broadband crowd noise: low-passed noise, slowly swelling.
void AddCrowdNoise(std::vector<float>& s, int rate, float gain, float cutoff, uint32_t seed) {
    Noise rnd(seed);
    LowPass a(cutoff, rate), b(cutoff * 0.35f, rate);
    for (size_t i = 0; i < s.size(); i++) {
        float t = static_cast<float>(i) / rate;
        // The two slow sines swing the level between 0.5 and 1 and, with their unrelated periods,
        // take long to repeat.
        float swell = 0.75f + 0.15f * std::sin(kTau * 0.31f * t) + 0.1f * std::sin(kTau * 0.17f * t + 1);
        float n = rnd.Next();
        // Taking away half of a lower low-pass thins out the rumble and leaves the middle of the
        // band.
        s[i] += (a.Step(n) - 0.5f * b.Step(n)) * swell * gain;
    }
}

std::vector<float> Goal(int rate) {
    Noise rnd(11);
    const float dur = 3.6f;
    std::vector<float> s(static_cast<size_t>(dur * rate));
    AddCrowdNoise(s, rate, 1.0f, 1400, 12);
    for (int v = 0; v < 48; v++) {
        // All 48 voices start within the first 0.4 s, so they are heard as one shout.
        float start = rnd.Uniform() * 0.4f;
        AddVoice(s, rate, start, 1.2f + rnd.Uniform() * 1.8f, 170 + rnd.Uniform() * 300, 0.12f, 0.15f, rnd);
    }
    for (size_t i = 0; i < s.size(); i++) {
        float t = static_cast<float>(i) / rate;
        // Shapes noise and voices together: a quarter-second rise, then a fade over the last 1.4 s
        // that ends in silence.
        s[i] *= std::min(1.0f, t / 0.25f) * std::min(1.0f, (dur - t) / 1.4f);
    }
    Normalize(s, 0.8f);
    return s;
}

std::vector<float> Crowd(int rate) {
    Noise rnd(13);
    const float dur = 6.5f;
    std::vector<float> s(static_cast<size_t>(dur * rate));
    AddCrowdNoise(s, rate, 1.0f, 700, 14);
    for (int v = 0; v < 40; v++) {
        // A late voice can reach 5.5 + 1.2 = 6.7 s, beyond the buffer; AddVoice cuts it and
        // Seamless fades that edge into the start.
        AddVoice(s, rate, rnd.Uniform() * (dur - 1), 0.4f + rnd.Uniform() * 0.8f, 140 + rnd.Uniform() * 220, 0.05f, 0.1f, rnd);
    }
    // Seamless comes first because mixing tail and head can change the peak that Normalize sets.
    Seamless(s, rate / 2);
    Normalize(s, 0.5f);
    return s;
}

std::vector<float> Training(int rate) {
    Noise rnd(17);
    const float dur = 8.5f;
    std::vector<float> s(static_cast<size_t>(dur * rate));
    LowPass wind(260, rate);
    for (size_t i = 0; i < s.size(); i++) {
        float t = static_cast<float>(i) / rate;
        s[i] += wind.Step(rnd.Next()) * (0.5f + 0.3f * std::sin(kTau * 0.13f * t) + 0.2f * std::sin(kTau * 0.29f * t)) * 1.4f;
    }
    for (int bird = 0; bird < 7; bird++) {
        float at = rnd.Uniform() * (dur - 1);
        // Two to four chirps, since Uniform stays below 1.
        int chirps = 2 + static_cast<int>(rnd.Uniform() * 3);
        float base = 2800 + rnd.Uniform() * 1500;
        for (int c = 0; c < chirps; c++) {
            // Chirps begin 110 ms apart and last 60 ms, so they do not overlap.
            float t0 = at + c * 0.11f;
            int a = static_cast<int>(t0 * rate), n = static_cast<int>(0.06f * rate);
            float phase = 0;
            for (int i = 0; i < n && a + i < static_cast<int>(s.size()); i++) {
                float t = static_cast<float>(i) / rate;
                phase += kTau * (base + 1600 * t / 0.06f) / rate;
                // Half a sine wave over the chirp's length takes it from silence to silence.
                s[static_cast<size_t>(a + i)] += std::sin(phase) * std::sin(3.14159f * t / 0.06f) * 0.12f;
            }
        }
    }
    for (int v = 0; v < 3; v++) AddVoice(s, rate, 1 + v * 2.4f + rnd.Uniform(), 0.3f, 260 + rnd.Uniform() * 120, 0.1f, 0.3f, rnd);
    // A soft distant kick, mixed in twice. Its peak of 0.12 is relative to the other layers, as
    // the whole buffer is normalised later.
    std::vector<float> far = Thump(rate, 0.2f, 110, 50, 0.05f, 0.2f, 0.12f, 19);
    for (float at : {2.2f, 5.9f}) {
        size_t a = static_cast<size_t>(at * rate);
        for (size_t i = 0; i < far.size() && a + i < s.size(); i++) s[a + i] += far[i];
    }
    Seamless(s, rate / 2);
    Normalize(s, 0.35f);
    return s;
}

std::vector<float> Notes(int rate, const std::vector<float>& freqs, float step, float tail, float peak, bool bright) {
    std::vector<float> s(static_cast<size_t>((step * freqs.size() + tail) * rate));
    for (size_t k = 0; k < freqs.size(); k++) {
        size_t a = static_cast<size_t>(k * step * rate);
        // Each note rings on to the end of the buffer under the later ones. For the coin that is 2
        // * 0.07 + 0.25 = 0.39 s in all.
        for (size_t i = 0; a + i < s.size(); i++) {
            float t = static_cast<float>(i) / rate;
            float env = std::min(1.0f, t / 0.005f) * std::exp(-t / (bright ? 0.08f : 0.14f));
            float w = kTau * freqs[k] * t;
            s[a + i] += (std::sin(w) + (bright ? 0.3f * std::sin(3 * w) : 0.2f * std::sin(2 * w))) * env;
        }
    }
    Normalize(s, peak);
    return s;
}

}  // namespace

const std::vector<std::string>& SoundSynth::Names() {
    // Each name here needs a branch in Make; without one it would get an empty buffer, which
    // SoundMixer::Play treats as unknown.
    static const std::vector<std::string> names = {"tap", "kick", "post", "whistle", "goal", "crowd", "training", "coin", "heart", "click"};
    return names;
}

bool SoundSynth::IsLoop(const std::string& name) { return name == "crowd" || name == "training"; }

std::vector<float> SoundSynth::Make(const std::string& name, int rate) {
    if (name == "tap") return Thump(rate, 0.12f, 240, 120, 0.03f, 0.5f, 0.5f, 23);
    if (name == "kick") return Thump(rate, 0.3f, 150, 45, 0.09f, 0.9f, 0.9f, 29);
    if (name == "post") return Post(rate);
    if (name == "whistle") return Whistle(rate);
    if (name == "goal") return Goal(rate);
    if (name == "crowd") return Crowd(rate);
    if (name == "training") return Training(rate);
    if (name == "coin") return Notes(rate, {988, 1319}, 0.07f, 0.25f, 0.35f, true);
    if (name == "heart") return Notes(rate, {523, 659, 784}, 0.12f, 0.3f, 0.4f, false);
    if (name == "click") return Click(rate);
    return {};
}
