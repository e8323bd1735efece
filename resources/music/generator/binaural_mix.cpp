// Writes one of ORVO's binaural ambient mixes as a 16-bit stereo WAV file.
//
// usage: orvo-music-gen alfa|beta OUT.wav
//
// Every sound in a mix repeats a whole number of times over the track's length
// (all frequencies are multiples of 1/length), and the noise is filtered
// around the loop, so the last sample runs straight into the first one and
// the track loops without a click. Players still lose a few milliseconds at
// the join (AAC priming, the seek back to the start), so the whole mix also
// breathes out to a tenth of its level around the join, where such a gap is
// not heard.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

struct Voice {
    double hz;      // rounded to whole cycles per loop
    double gain;    // peak share of the mix
    double pan;     // -1 left … 1 right
    int swell;      // swells of its volume per loop
    double swellAt; // where in the loop its first swell peaks (0 … 1)
};

struct Mix {
    int seconds;
    double carrier; // left ear
    double beat;    // right ear = carrier + beat
    double toneGain;
    std::vector<Voice> pad;
    double noiseGain;
    int waves; // swells of the sea noise per loop
    unsigned seed;
};

// Calm alpha: A minor pad over a 200/210 Hz pair.
Mix alfa() {
    return {150,
            200.0,
            10.0,
            0.20,
            {{110.00, 0.075, -0.3, 3, 0.00},
             {110.10, 0.045, 0.3, 2, 0.40},
             {164.81, 0.055, 0.4, 5, 0.20},
             {220.00, 0.040, -0.5, 4, 0.65},
             {246.94, 0.022, 0.6, 6, 0.10},
             {261.63, 0.026, -0.2, 3, 0.80},
             {329.63, 0.014, 0.1, 7, 0.35}},
            0.16,
            5,
            1017u};
}

// Clear low beta: D major pad over a 220/234 Hz pair.
Mix beta() {
    return {168,
            220.0,
            14.0,
            0.19,
            {{146.83, 0.070, 0.2, 3, 0.10},
             {146.95, 0.040, -0.3, 2, 0.55},
             {220.00, 0.050, -0.4, 4, 0.30},
             {293.66, 0.036, 0.5, 5, 0.00},
             {369.99, 0.020, -0.6, 6, 0.70},
             {329.63, 0.022, 0.3, 7, 0.45},
             {440.00, 0.010, 0.0, 8, 0.85}},
            0.13,
            7,
            2029u};
}

// One period of a sine sampled at every sample of the loop: a tone of k
// cycles per loop is table[(k * n) % N], exact and periodic by construction.
struct SineTable {
    std::vector<float> v;
    explicit SineTable(size_t n)
        : v(n) {
        for (size_t i = 0; i < n; ++i)
            v[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / n));
    }
    float at(uint64_t cycles, uint64_t n) const { return v[(cycles * n) % v.size()]; }
    float at(uint64_t cycles, uint64_t n, double phase) const {
        const auto shift = static_cast<uint64_t>(phase * v.size());
        return v[(cycles * n + shift) % v.size()];
    }
};

// Soft sea noise: white noise through a leaky integrator and a low-pass.
// The filters run once around the loop to settle, then again to write, so
// their state at the end is the state the start was made from.
std::vector<float> seaNoise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& s : x)
        s = white(rng);
    std::vector<float> y(n);
    double brown = 0, low = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            brown = 0.9985 * brown + 0.03 * x[i];
            low += 0.08 * (brown - low);
            y[i] = static_cast<float>(low);
        }
    }
    double sum = 0;
    for (float s : y)
        sum += s;
    const double mean = sum / n;
    double peak = 1e-9;
    for (float& s : y) {
        s = static_cast<float>(s - mean);
        peak = std::max(peak, static_cast<double>(std::abs(s)));
    }
    for (float& s : y)
        s = static_cast<float>(s / peak);
    return y;
}

void put16(std::ofstream& out, uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void put32(std::ofstream& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xffff));
    put16(out, static_cast<uint16_t>(v >> 16));
}

bool writeWav(const std::string& path, const std::vector<float>& left, const std::vector<float>& right) {
    std::ofstream out(path, std::ios::binary);
    if (!out)
        return false;
    const uint32_t frames = static_cast<uint32_t>(left.size());
    const uint32_t bytes = frames * 4;
    out.write("RIFF", 4);
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 2);
    put32(out, kRate);
    put32(out, kRate * 4);
    put16(out, 4);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    std::vector<char> buf(bytes);
    for (uint32_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            const float s = (c == 0 ? left : right)[i];
            const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
            buf[i * 4 + c * 2] = static_cast<char>(v & 0xff);
            buf[i * 4 + c * 2 + 1] = static_cast<char>((v >> 8) & 0xff);
        }
    }
    out.write(buf.data(), bytes);
    return static_cast<bool>(out);
}

void render(const Mix& mix, std::vector<float>& left, std::vector<float>& right) {
    const uint64_t n = static_cast<uint64_t>(mix.seconds) * kRate;
    const auto cycles = [&](double hz) { return static_cast<uint64_t>(std::llround(hz * mix.seconds)); };
    const SineTable sine(n);
    const std::vector<float> seaL = seaNoise(n, mix.seed);
    const std::vector<float> seaR = seaNoise(n, mix.seed + 1);
    left.assign(n, 0);
    right.assign(n, 0);

    const uint64_t toneL = cycles(mix.carrier);
    const uint64_t toneR = cycles(mix.carrier + mix.beat);
    for (uint64_t i = 0; i < n; ++i) {
        double l = mix.toneGain * sine.at(toneL, i);
        double r = mix.toneGain * sine.at(toneR, i);
        for (const Voice& v : mix.pad) {
            // Volume swells between a fifth and all of the voice's share.
            const double swell = 0.6 + 0.4 * sine.at(static_cast<uint64_t>(v.swell), i, v.swellAt);
            const double s = v.gain * swell * sine.at(cycles(v.hz), i);
            l += s * (1.0 - v.pan) * 0.5;
            r += s * (1.0 + v.pan) * 0.5;
        }
        // Waves: the sea rises and falls a few times a loop, never to silence.
        const double wave = 0.55 + 0.45 * sine.at(static_cast<uint64_t>(mix.waves), i, 0.75);
        l += mix.noiseGain * wave * seaL[i];
        r += mix.noiseGain * wave * seaR[i];
        left[i] = static_cast<float>(l);
        right[i] = static_cast<float>(r);
    }

    // The breath around the join, a raised cosine on both sides of it.
    const auto breathLength = static_cast<uint64_t>(2.0 * kRate);
    for (uint64_t i = 0; i < n; ++i) {
        const uint64_t d = std::min(i, n - i);
        if (d >= breathLength)
            continue;
        const double k = 0.5 + 0.5 * std::cos(std::numbers::pi * static_cast<double>(d) / breathLength);
        const auto g = static_cast<float>(1.0 - 0.9 * k);
        left[i] *= g;
        right[i] *= g;
    }

    float peak = 1e-9f;
    for (uint64_t i = 0; i < n; ++i)
        peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    const float scale = 0.5f / peak; // about -6 dBFS: background music
    for (uint64_t i = 0; i < n; ++i) {
        left[i] *= scale;
        right[i] *= scale;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "alfa") != 0 && std::strcmp(argv[1], "beta") != 0)) {
        std::fprintf(stderr, "usage: %s alfa|beta OUT.wav\n", argv[0]);
        return 2;
    }
    const Mix mix = std::strcmp(argv[1], "alfa") == 0 ? alfa() : beta();
    std::vector<float> left, right;
    render(mix, left, right);
    if (!writeWav(argv[2], left, right)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
