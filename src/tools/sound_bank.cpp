#include "tools/sound_bank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

#include "platform/wav_synth.h"
#include "shell/sound_controller.h"

namespace {

using Buffer = std::vector<float>;

constexpr float kRate = static_cast<float>(tb::kWavSampleRate);

int Samples(float seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}

Buffer ToBuffer(const std::vector<int16_t>& samples) {
    Buffer out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<float>(samples[i]) / 32767.f;
    return out;
}

// A note from the synthesiser, as floats.
Buffer Tone(float frequency, float seconds, tb::Waveform waveform, float volume,
            float attack = 0.004f, float decay = 0.02f, uint64_t seed = 1) {
    tb::Note note;
    note.frequency = frequency;
    note.duration = seconds;
    note.waveform = waveform;
    note.volume = volume;
    note.attack = attack;
    note.decay = decay;
    return ToBuffer(tb::SynthesizeNotes({note}, seed));
}

// A glide from one pitch to another: a run of notes each a whole number of cycles long, so that
// every note ends where the next begins (at the start of a cycle) and the glide has no clicks.
Buffer Glide(float fromHz, float toHz, float seconds, tb::Waveform waveform, float volume) {
    std::vector<tb::Note> notes;
    float elapsed = 0;
    while (elapsed < seconds) {
        const float t = elapsed / seconds;
        // Exponential in pitch, which the ear hears as an even slide.
        const float frequency = fromHz * std::pow(toHz / fromHz, t);
        const int cycles = std::max(1, static_cast<int>(std::lround(frequency * 0.008f)));
        tb::Note note;
        note.frequency = frequency;
        note.duration = static_cast<float>(cycles) / frequency;
        note.waveform = waveform;
        note.volume = volume;
        note.attack = 0;
        note.decay = 0;
        notes.push_back(note);
        elapsed += note.duration;
    }
    return ToBuffer(tb::SynthesizeNotes(notes));
}

// Fades in over `attack` seconds, then dies away with the given half-life.
void Shape(Buffer& buffer, float attack, float halfLife) {
    const int rise = std::max(1, Samples(attack));
    for (size_t i = 0; i < buffer.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float gain = static_cast<int>(i) < rise ? static_cast<float>(i) / rise : 1.f;
        if (halfLife > 0 && t > attack) gain *= std::exp2(-(t - attack) / halfLife);
        buffer[i] *= gain;
    }
    // The very end always reaches silence.
    const size_t tail = std::min(buffer.size(), static_cast<size_t>(Samples(0.006f)));
    for (size_t k = 0; k < tail; ++k)
        buffer[buffer.size() - 1 - k] *= static_cast<float>(k) / tail;
}

// A soft one-pole low-pass whose cut-off moves from one frequency to another: turns white noise
// into air (a swoosh) or crumbs (a munch).
void LowPass(Buffer& buffer, float fromHz, float toHz) {
    float state = 0;
    for (size_t i = 0; i < buffer.size(); ++i) {
        const float t = buffer.size() > 1 ? static_cast<float>(i) / (buffer.size() - 1) : 0.f;
        const float cutoff = fromHz + (toHz - fromHz) * t;
        const float alpha = 1.f - std::exp(-2.f * std::numbers::pi_v<float> * cutoff / kRate);
        state += alpha * (buffer[i] - state);
        buffer[i] = state;
    }
}

// Adds `part` into `mix`, starting `offset` seconds in; the mix grows as needed.
void MixIn(Buffer& mix, const Buffer& part, float offset = 0, float gain = 1) {
    const size_t start = static_cast<size_t>(Samples(offset));
    if (mix.size() < start + part.size()) mix.resize(start + part.size(), 0.f);
    for (size_t i = 0; i < part.size(); ++i)
        mix[start + i] += part[i] * gain;
}

// Scales the clip so that its loudest sample is at `peak`.
void Normalize(Buffer& buffer, float peak) {
    float loudest = 0;
    for (float v : buffer)
        loudest = std::max(loudest, std::abs(v));
    if (loudest <= 0) return;
    for (float& v : buffer)
        v *= peak / loudest;
}

std::vector<int16_t> ToSamples(const Buffer& buffer) {
    std::vector<int16_t> out(buffer.size());
    for (size_t i = 0; i < buffer.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(buffer[i], -1.f, 1.f) * 32767.f));
    return out;
}

// --- the clips ---------------------------------------------------------------------------------

// A button: a tiny bright tick.
Buffer Click() {
    Buffer clip = Tone(2200, 0.035f, tb::Waveform::Triangle, 0.8f, 0.001f, 0.f);
    Shape(clip, 0.001f, 0.006f);
    Buffer knock = Tone(900, 0.035f, tb::Waveform::Sine, 0.6f, 0.001f, 0.f);
    Shape(knock, 0.001f, 0.01f);
    MixIn(clip, knock);
    Normalize(clip, 0.7f);
    return clip;
}

// A swap: a quick swoosh of air that opens up and closes again.
Buffer Swap() {
    Buffer air = Tone(1, 0.2f, tb::Waveform::Noise, 1.f, 0.f, 0.f, 7);
    // Two gentle passes: the air stays soft instead of hissing.
    LowPass(air, 400, 2200);
    LowPass(air, 400, 2200);
    const size_t n = air.size();
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / n;
        air[i] *= std::sin(std::numbers::pi_v<float> * t) * std::sin(std::numbers::pi_v<float> * t);
    }
    Buffer whistle = Glide(500, 900, 0.2f, tb::Waveform::Sine, 0.08f);
    Shape(whistle, 0.06f, 0.05f);
    MixIn(air, whistle);
    Normalize(air, 0.6f);
    return air;
}

// A refused swap: a low, rubbery "bonk" falling in pitch.
Buffer WrongSwap() {
    Buffer body = Glide(240, 110, 0.22f, tb::Waveform::Sine, 1.f);
    Shape(body, 0.003f, 0.06f);
    Buffer edge = Glide(240, 110, 0.22f, tb::Waveform::Triangle, 0.35f);
    Shape(edge, 0.003f, 0.03f);
    MixIn(body, edge);
    Normalize(body, 0.75f);
    return body;
}

// A match: a soft, round pop that bends upwards; `step` raises it for pops that follow each
// other in a cascade.
Buffer MatchPop(int step) {
    const float base = 520.f * std::pow(1.19f, static_cast<float>(step));
    Buffer pop = Glide(base, base * 1.7f, 0.07f, tb::Waveform::Sine, 1.f);
    Buffer ring = Tone(base * 1.7f, 0.12f, tb::Waveform::Sine, 1.f, 0.f, 0.f);
    MixIn(pop, ring, static_cast<float>(pop.size()) / kRate);
    Shape(pop, 0.003f, 0.04f);
    Buffer sparkle = Tone(base * 3.4f, 0.06f, tb::Waveform::Sine, 0.2f, 0.002f, 0.f);
    Shape(sparkle, 0.002f, 0.015f);
    MixIn(pop, sparkle, 0.05f);
    Buffer puff = Tone(1, 0.02f, tb::Waveform::Noise, 0.25f, 0.001f, 0.f, 11);
    LowPass(puff, 2500, 800);
    MixIn(pop, puff);
    Normalize(pop, 0.7f);
    return pop;
}

// A piece turning into another: two crunchy bites.
Buffer Eat() {
    Buffer clip;
    for (int bite = 0; bite < 2; ++bite) {
        Buffer crunch =
            Tone(1, 0.09f, tb::Waveform::Noise, 1.f, 0.002f, 0.f, static_cast<uint64_t>(21 + bite));
        LowPass(crunch, 2600, 900);
        Shape(crunch, 0.004f, 0.02f);
        Buffer thump = Glide(190, 120, 0.09f, tb::Waveform::Sine, 0.8f);
        Shape(thump, 0.004f, 0.025f);
        MixIn(crunch, thump);
        MixIn(clip, crunch, 0.11f * static_cast<float>(bite), bite == 0 ? 1.f : 0.8f);
    }
    Normalize(clip, 0.7f);
    return clip;
}

// A new piece dropping in: a light, short tick.
Buffer Drop() {
    Buffer tick = Glide(1400, 900, 0.045f, tb::Waveform::Triangle, 0.7f);
    Shape(tick, 0.001f, 0.008f);
    Buffer tap = Tone(300, 0.045f, tb::Waveform::Sine, 0.5f, 0.001f, 0.f);
    Shape(tap, 0.001f, 0.012f);
    MixIn(tick, tap);
    Normalize(tick, 0.5f);
    return tick;
}

// The reshuffle: the blender gurgles, bubbles rising one after another.
Buffer Blended() {
    // Pitches and start times of the bubbles, written out so that the clip never changes.
    constexpr float kBubbles[][2] = {{300, 0.00f}, {420, 0.05f}, {360, 0.09f},
                                     {520, 0.14f}, {450, 0.19f}, {610, 0.23f},
                                     {540, 0.28f}, {700, 0.32f}, {640, 0.36f}};
    Buffer clip;
    for (const auto& bubble : kBubbles) {
        Buffer blip = Glide(bubble[0], bubble[0] * 1.8f, 0.06f, tb::Waveform::Sine, 1.f);
        Shape(blip, 0.004f, 0.02f);
        MixIn(clip, blip, bubble[1]);
    }
    Buffer churn = Tone(1, 0.44f, tb::Waveform::Noise, 0.35f, 0.03f, 0.08f, 5);
    LowPass(churn, 300, 700);
    MixIn(clip, churn);
    Normalize(clip, 0.7f);
    return clip;
}

// An ice layer cracking: a glassy chime of bright partials that rings out.
Buffer Ice() {
    Buffer clip;
    constexpr float kPartials[][3] = {{1568.f, 1.f, 0.12f},
                                      {2349.f, 0.55f, 0.08f},
                                      {3136.f, 0.4f, 0.06f},
                                      {4186.f, 0.25f, 0.04f}};
    for (const auto& partial : kPartials) {
        Buffer ring = Tone(partial[0], 0.4f, tb::Waveform::Sine, partial[1], 0.001f, 0.f);
        Shape(ring, 0.001f, partial[2]);
        MixIn(clip, ring);
    }
    Buffer crack = Tone(1, 0.03f, tb::Waveform::Noise, 0.5f, 0.001f, 0.f, 3);
    Shape(crack, 0.001f, 0.006f);
    MixIn(clip, crack);
    Normalize(clip, 0.65f);
    return clip;
}

// A cow: a warm, low "moo" that swells and sinks.
Buffer Cow() {
    Buffer voice = Glide(165, 118, 0.44f, tb::Waveform::Triangle, 1.f);
    Buffer nasal = Glide(330, 236, 0.44f, tb::Waveform::Square, 0.12f);
    MixIn(voice, nasal);
    LowPass(voice, 900, 500);
    const size_t n = voice.size();
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / n;
        // "m" opening into "oo" and closing: a slow swell, with a gentle wobble.
        const float swell = std::sin(std::numbers::pi_v<float> * std::pow(t, 0.7f));
        const float wobble = 1.f + 0.08f * std::sin(2 * std::numbers::pi_v<float> * 5.5f * t);
        voice[i] *= swell * wobble;
    }
    Normalize(voice, 0.75f);
    return voice;
}

struct Clip {
    std::string_view name;
    Buffer samples;
};

std::vector<Clip> MakeClips() {
    std::vector<Clip> clips;
    clips.push_back({SoundController::kClipClick, Click()});
    clips.push_back({SoundController::kClipSwap, Swap()});
    clips.push_back({SoundController::kClipWrongSwap, WrongSwap()});
    for (size_t step = 0; step < SoundController::kClipMatch.size(); ++step)
        clips.push_back({SoundController::kClipMatch[step], MatchPop(static_cast<int>(step))});
    clips.push_back({SoundController::kClipEat, Eat()});
    clips.push_back({SoundController::kClipDrop, Drop()});
    clips.push_back({SoundController::kClipBlended, Blended()});
    clips.push_back({SoundController::kClipIce, Ice()});
    clips.push_back({SoundController::kClipCow, Cow()});
    return clips;
}

}  // namespace

std::vector<std::string> SoundBankClipNames() {
    std::vector<std::string> names;
    for (const Clip& clip : MakeClips())
        names.emplace_back(clip.name);
    return names;
}

int WriteSoundBank(const std::filesystem::path& dir, std::ostream& err) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        err << "make-sounds: cannot create " << dir.string() << ": " << ec.message() << "\n";
        return 1;
    }
    for (const Clip& clip : MakeClips()) {
        const std::filesystem::path file = dir / (std::string(clip.name) + ".wav");
        if (!tb::WriteWav(file, ToSamples(clip.samples))) {
            err << "make-sounds: cannot write " << file.string() << "\n";
            return 1;
        }
    }
    return 0;
}
