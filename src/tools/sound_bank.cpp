#include "tools/sound_bank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <numbers>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/wav_synth.h"
#include "shell/music_controller.h"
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

// A breaker sweeping a line: an electric zap falling in pitch over a whoosh of air, with
// crackles of sparks along the way.
Buffer Thunder() {
    constexpr float kLength = 0.45f;
    Buffer air = Tone(1, kLength, tb::Waveform::Noise, 1.f, 0.f, 0.f, 31);
    LowPass(air, 5000, 700);
    LowPass(air, 5000, 700);
    const size_t n = air.size();
    for (size_t i = 0; i < n; ++i) {
        // Swells in quickly, then trails away.
        const float t = static_cast<float>(i) / n;
        air[i] *= std::sin(std::numbers::pi_v<float> * std::pow(t, 0.35f));
    }
    Buffer clip = air;
    Buffer zap = Glide(1800, 260, 0.28f, tb::Waveform::Square, 0.22f);
    LowPass(zap, 6000, 1500);
    Shape(zap, 0.002f, 0.07f);
    MixIn(clip, zap);
    Buffer spark = Glide(2600, 1300, 0.12f, tb::Waveform::Triangle, 0.3f);
    Shape(spark, 0.001f, 0.03f);
    MixIn(clip, spark, 0.01f);
    // Sparks: short bright ticks, written out so that the clip never changes.
    constexpr float kCrackles[][2] = {{0.03f, 1.f},  {0.07f, 0.8f}, {0.10f, 0.9f}, {0.15f, 0.6f},
                                      {0.19f, 0.7f}, {0.24f, 0.5f}, {0.29f, 0.4f}, {0.33f, 0.3f}};
    for (size_t k = 0; k < std::size(kCrackles); ++k) {
        Buffer tick = Tone(1, 0.012f, tb::Waveform::Noise, kCrackles[k][1], 0.f, 0.f,
                           static_cast<uint64_t>(40 + k));
        Shape(tick, 0.0005f, 0.002f);
        MixIn(clip, tick, kCrackles[k][0], 0.5f);
    }
    clip.resize(static_cast<size_t>(Samples(kLength)), 0.f);
    Shape(clip, 0.002f, 0.f);
    Normalize(clip, 0.7f);
    return clip;
}

// A bomb: a soft, round boom of candy bursting, with a puff of crumbs and a little pop on top.
Buffer Boom() {
    constexpr float kLength = 0.45f;
    Buffer body = Glide(150, 48, kLength, tb::Waveform::Sine, 1.f);
    Shape(body, 0.004f, 0.09f);
    Buffer puff = Tone(1, kLength, tb::Waveform::Noise, 0.8f, 0.002f, 0.f, 17);
    LowPass(puff, 1400, 250);
    LowPass(puff, 1400, 250);
    Shape(puff, 0.003f, 0.07f);
    MixIn(body, puff);
    Buffer pop = Glide(700, 320, 0.06f, tb::Waveform::Sine, 0.35f);
    Shape(pop, 0.002f, 0.02f);
    MixIn(body, pop);
    body.resize(static_cast<size_t>(Samples(kLength)), 0.f);
    Shape(body, 0.002f, 0.f);
    Normalize(body, 0.75f);
    return body;
}

// A rocket taking off: a fizz of bubbles whose pitch and brightness rise as it goes.
Buffer Rocket() {
    constexpr float kLength = 0.6f;
    Buffer fizz = Tone(1, kLength, tb::Waveform::Noise, 1.f, 0.f, 0.f, 53);
    LowPass(fizz, 900, 7000);
    const size_t n = fizz.size();
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / n;
        // Bubbling: the fizz flutters, faster as the rocket climbs.
        const float flutter =
            0.65f + 0.35f * std::sin(2 * std::numbers::pi_v<float> * (18.f * t + 20.f * t * t));
        fizz[i] *= flutter * (0.4f + 0.6f * t);
    }
    Buffer climb = Glide(320, 1500, kLength, tb::Waveform::Triangle, 0.35f);
    MixIn(fizz, climb);
    Buffer shine = Glide(960, 4500, kLength, tb::Waveform::Sine, 0.12f);
    MixIn(fizz, shine);
    fizz.resize(static_cast<size_t>(Samples(kLength)), 0.f);
    // Rises in, then dies away quickly at the top.
    for (size_t i = 0; i < fizz.size(); ++i) {
        const float t = static_cast<float>(i) / fizz.size();
        fizz[i] *= std::min(1.f, t / 0.08f) * std::min(1.f, (1.f - t) / 0.2f);
    }
    Normalize(fizz, 0.65f);
    return fizz;
}

// A bell-like ding of a few partials above `base`, with a shimmer of tiny pings after it.
Buffer Ding(float base, float ring, const std::vector<float>& shimmer) {
    Buffer clip;
    constexpr float kPartials[][2] = {{1.f, 1.f}, {2.f, 0.4f}, {3.f, 0.18f}, {4.2f, 0.08f}};
    for (const auto& partial : kPartials) {
        Buffer tone = Tone(base * partial[0], 0.4f, tb::Waveform::Sine, partial[1], 0.f, 0.f);
        Shape(tone, 0.002f, ring / partial[0]);
        MixIn(clip, tone);
    }
    for (size_t k = 0; k < shimmer.size(); ++k) {
        Buffer ping = Tone(shimmer[k], 0.12f, tb::Waveform::Sine, 0.22f, 0.f, 0.f);
        Shape(ping, 0.001f, 0.025f);
        MixIn(clip, ping, 0.035f * static_cast<float>(k + 1));
    }
    clip.resize(static_cast<size_t>(Samples(0.4f)), 0.f);
    Shape(clip, 0.002f, 0.f);
    Normalize(clip, 0.65f);
    return clip;
}

// The score meter reaching a star: a sparkly ding.
Buffer Star() {
    return Ding(1318.5f, 0.07f, {2637.f, 3136.f, 3951.f});
}

// A bonus star flying at a win: the same ding, higher and brighter.
Buffer BonusStar() {
    return Ding(1760.f, 0.06f, {3520.f, 4186.f, 5274.f, 6272.f});
}

// A piece dropping into a customer's glass: a short, high clink.
Buffer Glass() {
    return Ding(2093.f, 0.05f, {4186.f, 5588.f});
}

// An order served: two rising dings, a little "ta-da".
Buffer Order() {
    Buffer clip = Ding(880.f, 0.08f, {1760.f, 2637.f});
    MixIn(clip, Ding(1318.5f, 0.12f, {2637.f, 3951.f}), 0.11f);
    Normalize(clip, 0.7f);
    return clip;
}

// A popsicle won: a cool, sparkling three-note chime going up.
Buffer IceCream() {
    Buffer clip = Ding(1046.5f, 0.07f, {2093.f, 3136.f});
    MixIn(clip, Ding(1318.5f, 0.07f, {2637.f, 3951.f}), 0.08f, 0.9f);
    MixIn(clip, Ding(1568.f, 0.12f, {3136.f, 4699.f}), 0.16f, 0.9f);
    Normalize(clip, 0.7f);
    return clip;
}

// A star shown on the win popup: a two-note chime that rings out.
Buffer WinStar() {
    Buffer clip;
    constexpr float kNotes[][2] = {{784.f, 0.f}, {1046.5f, 0.09f}};
    for (const auto& note : kNotes) {
        // A bell's partials are not whole multiples; that is what makes it a chime.
        constexpr float kPartials[][2] = {{1.f, 1.f}, {2.76f, 0.3f}, {5.4f, 0.1f}};
        for (const auto& partial : kPartials) {
            Buffer tone =
                Tone(note[0] * partial[0], 0.36f, tb::Waveform::Sine, partial[1], 0.f, 0.f);
            Shape(tone, 0.002f, 0.11f / partial[0]);
            MixIn(clip, tone, note[1]);
        }
    }
    clip.resize(static_cast<size_t>(Samples(0.45f)), 0.f);
    Shape(clip, 0.002f, 0.f);
    Normalize(clip, 0.65f);
    return clip;
}

// One note of a jingle: a soft, reedy lead (triangle with a little square) that dies away.
Buffer JingleNote(float frequency, float seconds, float volume, float halfLife) {
    Buffer note = Tone(frequency, seconds, tb::Waveform::Triangle, volume, 0.f, 0.f);
    Buffer reed = Tone(frequency, seconds, tb::Waveform::Square, volume * 0.18f, 0.f, 0.f);
    MixIn(note, reed);
    LowPass(note, 3500, 2500);
    Shape(note, 0.006f, halfLife);
    return note;
}

// A round, plucked bass note.
Buffer BassNote(float frequency, float seconds, float volume, float halfLife) {
    Buffer note = Tone(frequency, seconds, tb::Waveform::Triangle, volume, 0.f, 0.f);
    Shape(note, 0.008f, halfLife);
    return note;
}

// A level won: a bright fanfare climbing up the major chord to a ringing top note.
Buffer MusicWin() {
    constexpr float kLength = 2.25f;
    Buffer clip;
    // Lead notes: pitch, start, length.
    constexpr float kLead[][3] = {{392.f, 0.00f, 0.15f},  {523.3f, 0.15f, 0.15f},
                                  {659.3f, 0.30f, 0.15f}, {784.f, 0.45f, 0.30f},
                                  {659.3f, 0.75f, 0.15f}, {784.f, 0.90f, 0.15f},
                                  {1046.5f, 1.05f, 1.2f}};
    for (const auto& note : kLead) {
        const bool last = note[2] > 1.f;
        MixIn(clip, JingleNote(note[0], note[2], 1.f, last ? 0.35f : 0.12f), note[1]);
    }
    constexpr float kBass[][3] = {
        {130.8f, 0.00f, 0.45f}, {196.f, 0.45f, 0.6f}, {130.8f, 1.05f, 1.2f}};
    for (const auto& note : kBass)
        MixIn(clip, BassNote(note[0], note[2], 0.55f, note[2] > 1.f ? 0.4f : 0.2f), note[1]);
    // The final chord under the top note, and a sparkle over it.
    for (float pitch : {523.3f, 659.3f, 784.f}) {
        Buffer pad = Tone(pitch, 1.2f, tb::Waveform::Sine, 0.3f, 0.f, 0.f);
        Shape(pad, 0.01f, 0.4f);
        MixIn(clip, pad, 1.05f);
    }
    constexpr float kSparkle[] = {2093.f, 2637.f, 3136.f, 4186.f};
    for (size_t k = 0; k < std::size(kSparkle); ++k) {
        Buffer ping = Tone(kSparkle[k], 0.15f, tb::Waveform::Sine, 0.15f, 0.f, 0.f);
        Shape(ping, 0.001f, 0.04f);
        MixIn(clip, ping, 1.1f + 0.06f * static_cast<float>(k));
    }
    clip.resize(static_cast<size_t>(Samples(kLength)), 0.f);
    Shape(clip, 0.003f, 0.f);
    Normalize(clip, 0.7f);
    return clip;
}

// A level lost: a gentle phrase stepping down a minor scale, the last note sinking a little.
Buffer MusicLose() {
    constexpr float kLength = 2.f;
    Buffer clip;
    constexpr float kLead[][3] = {
        {392.f, 0.00f, 0.34f}, {311.1f, 0.35f, 0.34f}, {293.7f, 0.70f, 0.34f}};
    for (const auto& note : kLead)
        MixIn(clip, JingleNote(note[0], note[2], 0.8f, 0.2f), note[1]);
    // The last note droops from C towards B, like a sigh.
    Buffer sigh = Glide(261.6f, 246.9f, 0.95f, tb::Waveform::Triangle, 0.8f);
    LowPass(sigh, 2500, 1200);
    Shape(sigh, 0.01f, 0.35f);
    MixIn(clip, sigh, 1.05f);
    constexpr float kBass[][3] = {{155.6f, 0.00f, 0.7f}, {130.8f, 0.70f, 1.3f}};
    for (const auto& note : kBass)
        MixIn(clip, BassNote(note[0], note[2], 0.45f, 0.35f), note[1]);
    clip.resize(static_cast<size_t>(Samples(kLength)), 0.f);
    Shape(clip, 0.004f, 0.f);
    Normalize(clip, 0.6f);
    return clip;
}

// Halves the sample rate: a gentle low-pass first keeps what lies above the new limit from
// folding back as hiss, then every other sample is kept.
Buffer HalveRate(Buffer buffer) {
    LowPass(buffer, 9000, 9000);
    LowPass(buffer, 9000, 9000);
    Buffer out((buffer.size() + 1) / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = buffer[2 * i];
    return out;
}

// A hammer striking a piece: a hard knock with a short wooden ring.
Buffer HammerKnock() {
    Buffer knock = Glide(420, 160, 0.09f, tb::Waveform::Sine, 1.f);
    Shape(knock, 0.001f, 0.03f);
    Buffer crack = Tone(1, 0.05f, tb::Waveform::Noise, 0.7f, 0.001f, 0.f, 31);
    LowPass(crack, 5000, 1500);
    Shape(crack, 0.001f, 0.012f);
    MixIn(knock, crack);
    Buffer ring = Tone(880, 0.18f, tb::Waveform::Triangle, 0.25f, 0.002f, 0.f);
    Shape(ring, 0.002f, 0.04f);
    MixIn(knock, ring, 0.01f);
    Normalize(knock, 0.75f);
    return knock;
}

// The daily reward taken: coins tumbling in, a bright run up to a chime.
Buffer Rewarded() {
    Buffer clip;
    constexpr float kRun[] = {1046.5f, 1318.5f, 1568.f, 2093.f};
    for (size_t k = 0; k < std::size(kRun); ++k)
        MixIn(clip, Ding(kRun[k], 0.06f, {kRun[k] * 2, kRun[k] * 3}), 0.07f * static_cast<float>(k),
              0.8f);
    MixIn(clip, Ding(2637.f, 0.2f, {5274.f, 3951.f}), 0.3f);
    Normalize(clip, 0.7f);
    return clip;
}

// --- the music -------------------------------------------------------------------------------
//
// Each track is note data: a tempo, one chord a bar, and a melody written as tokens of a pitch
// and a length in eighth notes ("c5:2", "f#4:1", "bb4:3", "r:2" for a rest). A bass, soft
// chords and a light shaker are laid under the melody from the chords. The track is rendered a
// whole number of bars long, and whatever still rings past its end is folded back onto its
// start, so that it loops without a seam.

// MIDI-style note number of a token's pitch ("c4" is 60), or -1 for a rest or a bad token.
int NoteNumber(std::string_view pitch) {
    if (pitch.empty() || pitch[0] == 'r') return -1;
    constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (pitch[0] < 'a' || pitch[0] > 'g') return -1;
    int semitone = kSemitone[pitch[0] - 'a'];
    size_t at = 1;
    if (at < pitch.size() && pitch[at] == '#') {
        ++semitone;
        ++at;
    } else if (at < pitch.size() && pitch[at] == 'b') {
        --semitone;
        ++at;
    }
    if (at >= pitch.size() || pitch[at] < '0' || pitch[at] > '8') return -1;
    return 12 * (pitch[at] - '0' + 1) + semitone;
}

float Hz(int note) {
    return 440.f * std::exp2(static_cast<float>(note - 69) / 12.f);
}

struct MelodyNote {
    int note;     // -1: a rest
    int eighths;  // length
};

std::vector<MelodyNote> ParseMelody(std::string_view text) {
    std::vector<MelodyNote> notes;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view token = text.substr(at, end - at);
        at = end;
        const size_t colon = token.find(':');
        if (token.empty() || colon == std::string_view::npos) continue;
        const int eighths = std::atoi(std::string(token.substr(colon + 1)).c_str());
        notes.push_back({NoteNumber(token.substr(0, colon)), std::max(1, eighths)});
    }
    return notes;
}

enum class Lead { Mallet, Bell, Reed };

struct Track {
    float bpm;
    // One chord a bar: its root (a note number in the bass's octave) and its quality.
    std::vector<std::string_view> chords;
    std::string_view melody;
    Lead lead;
    bool drivingBass;  // eighth-note bass (the boss) instead of a walking one
};

// The chord's notes above its root: "m" minor, "7" dominant seventh, otherwise major.
std::vector<int> ChordNotes(std::string_view chord) {
    // Root letter and accidental as a pitch in octave 2.
    const bool accidental = chord.size() > 1 && (chord[1] == '#' || chord[1] == 'b');
    std::string root(chord.substr(0, accidental ? 2 : 1));
    const std::string_view quality = chord.substr(root.size());
    const int base = NoteNumber(root + "2");
    std::vector<int> notes = {base, base + (quality == "m" ? 3 : 4), base + 7};
    if (quality == "7") notes.push_back(base + 10);
    return notes;
}

// Renders notes at most once each: a track plays the same few notes many times.
class NoteCache {
  public:
    template <class Make>
    const Buffer& Get(int kind, int note, int eighths, Make make) {
        const uint64_t key = (static_cast<uint64_t>(kind) << 32) |
                             (static_cast<uint64_t>(note & 0xffff) << 16) |
                             static_cast<uint64_t>(eighths & 0xffff);
        auto found = cache_.find(key);
        if (found == cache_.end()) found = cache_.emplace(key, make()).first;
        return found->second;
    }

  private:
    std::map<uint64_t, Buffer> cache_;
};

// A soft mallet: a round tone with a bright, quickly fading overtone.
Buffer MalletNote(float frequency, float seconds) {
    Buffer note = Tone(frequency, seconds, tb::Waveform::Sine, 1.f, 0.f, 0.f);
    Shape(note, 0.002f, 0.22f);
    if (frequency * 4 < 4800) {
        Buffer overtone = Tone(frequency * 4, seconds * 0.4f, tb::Waveform::Sine, 0.22f, 0.f, 0.f);
        Shape(overtone, 0.001f, 0.04f);
        MixIn(note, overtone);
    }
    return note;
}

// A little bell: partials that are not whole multiples, ringing out.
Buffer BellNote(float frequency, float seconds) {
    Buffer note;
    constexpr float kPartials[][2] = {{1.f, 1.f}, {2.76f, 0.22f}, {5.4f, 0.06f}};
    for (const auto& partial : kPartials) {
        if (frequency * partial[0] > 4800) continue;  // above what the track keeps
        Buffer tone =
            Tone(frequency * partial[0], seconds, tb::Waveform::Sine, partial[1], 0.f, 0.f);
        Shape(tone, 0.002f, 0.3f / partial[0]);
        MixIn(note, tone);
    }
    return note;
}

// A soft pad under a whole bar: slow to rise, slow to leave.
Buffer PadNote(float frequency, float seconds) {
    Buffer note = Tone(frequency, seconds, tb::Waveform::Triangle, 1.f, 0.f, 0.f);
    LowPass(note, 1400, 1400);
    const size_t n = note.size();
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        note[i] *= std::sin(std::numbers::pi_v<float> * t);
    }
    return note;
}

// A shaker on the off-beats: a breath of bright noise.
Buffer Shaker() {
    Buffer noise = Tone(1, 0.05f, tb::Waveform::Noise, 1.f, 0.f, 0.f, 41);
    Buffer low = noise;
    LowPass(low, 2500, 2500);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] -= low[i];
    Shape(noise, 0.004f, 0.012f);
    return noise;
}

// A soft kick: a low thump, more felt than heard.
Buffer Kick() {
    Buffer kick = Glide(140, 48, 0.16f, tb::Waveform::Sine, 1.f);
    Shape(kick, 0.002f, 0.05f);
    return kick;
}

Buffer RenderTrack(const Track& track) {
    const float eighth = 30.f / track.bpm;
    const float bar = 8 * eighth;
    const size_t length =
        static_cast<size_t>(Samples(bar * static_cast<float>(track.chords.size())));
    Buffer mix(length, 0.f);
    NoteCache cache;

    // The melody.
    float at = 0;
    for (const MelodyNote& note : ParseMelody(track.melody)) {
        const float held = eighth * static_cast<float>(note.eighths);
        if (note.note >= 0) {
            const float ring = held + 0.45f;
            const Buffer& tone = cache.Get(0, note.note, note.eighths, [&] {
                switch (track.lead) {
                    case Lead::Mallet:
                        return MalletNote(Hz(note.note), ring);
                    case Lead::Bell:
                        return BellNote(Hz(note.note), ring);
                    case Lead::Reed:
                        return JingleNote(Hz(note.note), held + 0.1f, 1.f, 0.16f);
                }
                return Buffer();
            });
            MixIn(mix, tone, at, 0.55f);
        }
        at += held;
    }

    const Buffer shaker = Shaker();
    const Buffer kick = Kick();
    for (size_t b = 0; b < track.chords.size(); ++b) {
        const float start = bar * static_cast<float>(b);
        const std::vector<int> chord = ChordNotes(track.chords[b]);
        // Bass: root and fifth, or driving eighths for the boss.
        if (track.drivingBass) {
            for (int e = 0; e < 8; ++e) {
                const int note = chord[0] + (e % 4 == 3 ? 12 : 0);
                const Buffer& tone = cache.Get(
                    1, note, 1, [&] { return BassNote(Hz(note), eighth * 1.2f, 1.f, 0.08f); });
                MixIn(mix, tone, start + eighth * static_cast<float>(e), 0.42f);
            }
        } else {
            const int steps[][2] = {
                {chord[0], 0}, {chord[0], 3}, {chord[2], 4}, {chord[0] + 12, 6}};
            for (const auto& step : steps) {
                const int note = step[0];
                const Buffer& tone = cache.Get(
                    1, note, 2, [&] { return BassNote(Hz(note), eighth * 2.2f, 1.f, 0.18f); });
                MixIn(mix, tone, start + eighth * static_cast<float>(step[1]), 0.45f);
            }
        }
        // Soft chords an octave and more above the bass, across the bar.
        for (size_t k = 1; k < chord.size(); ++k) {
            const int note = chord[k] + 24;
            const Buffer& tone =
                cache.Get(2, note, 8, [&] { return PadNote(Hz(note), bar * 1.05f); });
            MixIn(mix, tone, start, 0.12f);
        }
        // The shaker on every off-beat, the kick on the first and third beats.
        for (int e = 1; e < 8; e += 2)
            MixIn(mix, shaker, start + eighth * static_cast<float>(e), 0.07f);
        for (int e : {0, 4})
            MixIn(mix, kick, start + eighth * static_cast<float>(e), 0.35f);
    }

    // What rings on past the end is heard again at the start, as it would be in a loop.
    for (size_t i = length; i < mix.size(); ++i)
        mix[i - length] += mix[i];
    mix.resize(length);
    Normalize(mix, 0.6f);
    return mix;
}

// The home screen and the map: an easy, sunny tune in F.
Buffer MusicMap() {
    return RenderTrack({
        108.f,
        {"F", "C", "Dm", "Bb", "F", "C", "Bb", "C", "Dm", "Bb", "F", "C", "Gm", "Bb", "C7", "F"},
        "a4:2 c5:2 f5:3 e5:1  d5:2 c5:2 g4:4  a4:2 d5:2 f5:2 e5:2  d5:3 c5:1 bb4:4 "
        "a4:2 c5:2 f5:2 g5:2  a5:3 g5:1 e5:4  f5:2 d5:2 bb4:2 d5:2  c5:6 r:2 "
        "f5:2 e5:2 d5:2 a4:2  bb4:2 d5:2 f5:4  a5:2 g5:2 f5:2 c5:2  e5:4 g5:4 "
        "g5:2 f5:2 d5:2 bb4:2  d5:2 f5:2 bb5:4  a5:2 g5:2 e5:2 c5:2  f5:6 r:2",
        Lead::Mallet,
        false,
    });
}

// A level: a bouncy tune in C.
Buffer MusicLevel1() {
    return RenderTrack({
        120.f,
        {"C", "Am", "F", "G", "C", "Am", "Dm", "G", "F", "G", "Em", "Am", "Dm", "G", "C", "C"},
        "e5:1 g5:1 c6:2 g5:2 e5:2  a5:2 g5:1 e5:1 c5:4  f5:1 a5:1 c6:2 a5:2 f5:2  g5:2 d5:2 b4:4 "
        "e5:1 g5:1 c6:2 d6:2 c6:2  b5:2 a5:2 e5:4  f5:2 a5:2 d6:2 c6:1 a5:1  b5:4 g5:2 r:2 "
        "a5:2 f5:1 a5:1 c6:4  b5:2 g5:1 b5:1 d6:4  e6:2 b5:2 g5:2 e5:2  a5:2 c6:2 e6:4 "
        "d6:2 c6:2 a5:2 f5:2  g5:2 b5:2 d6:2 b5:2  c6:4 g5:2 e5:2  c5:6 r:2",
        Lead::Mallet,
        false,
    });
}

// Another level: a gentle, swaying tune in E minor and G, on little bells.
Buffer MusicLevel2() {
    return RenderTrack({
        112.f,
        {"Em", "C", "G", "D", "Em", "C", "D", "D", "C", "D", "Bm", "Em", "C", "Am", "D7", "G"},
        "b4:2 e5:2 g5:2 f#5:2  e5:4 g5:2 e5:2  d5:2 b4:2 g4:2 b4:2  a4:6 r:2 "
        "b4:2 e5:2 g5:2 b5:2  a5:2 g5:2 e5:4  f#5:2 a5:2 d6:2 c6:2  a5:6 r:2 "
        "g5:2 e5:2 c5:2 e5:2  f#5:2 a5:2 d5:4  f#5:2 d5:2 b4:2 d5:2  e5:4 g5:4 "
        "e5:2 g5:2 c6:4  c6:2 b5:2 a5:2 e5:2  f#5:2 a5:2 d6:2 c6:2  b5:6 r:2",
        Lead::Bell,
        false,
    });
}

// The boss: a driving tune in A minor.
Buffer MusicBoss() {
    return RenderTrack({
        132.f,
        {"Am", "F", "G", "E", "Am", "F", "Dm", "E"},
        "a4:1 c5:1 e5:1 a5:1 g5:2 e5:2  f5:2 e5:1 d5:1 c5:4  d5:1 e5:1 g5:2 b5:2 g5:2 "
        "g#5:4 e5:4  a5:1 e5:1 c5:1 e5:1 a5:2 b5:2  c6:2 a5:2 f5:4  d5:1 f5:1 a5:2 d6:2 a5:2 "
        "b5:2 g#5:2 e5:4",
        Lead::Reed,
        true,
    });
}

// Quarters the sample rate for the long music loops: three gentle low-pass passes keep what
// lies above the new limit from folding back, then every fourth sample is kept.
Buffer QuarterRate(Buffer buffer) {
    for (int pass = 0; pass < 3; ++pass)
        LowPass(buffer, 4200, 4200);
    Buffer out((buffer.size() + 3) / 4);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = buffer[4 * i];
    return out;
}

// The win and lose jingles, named for the music that plays them.
constexpr std::string_view kMusicWin = MusicController::kJingleWin;
constexpr std::string_view kMusicLose = MusicController::kJingleLose;

struct Clip {
    std::string_view name;
    Buffer samples;
    // The long clips (the rocket's fizz, the music jingles) are written at half the rate to
    // stay small.
    int sampleRate = tb::kWavSampleRate;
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
    clips.push_back({SoundController::kClipThunder, Thunder()});
    clips.push_back({SoundController::kClipBoom, Boom()});
    clips.push_back({SoundController::kClipRocket, HalveRate(Rocket()), tb::kWavSampleRate / 2});
    clips.push_back({SoundController::kClipStar, Star()});
    clips.push_back({SoundController::kClipBonusStar, BonusStar()});
    clips.push_back({SoundController::kClipWinStar, WinStar()});
    clips.push_back({SoundController::kClipGlass, Glass()});
    clips.push_back({SoundController::kClipOrder, HalveRate(Order()), tb::kWavSampleRate / 2});
    clips.push_back(
        {SoundController::kClipIceCream, HalveRate(IceCream()), tb::kWavSampleRate / 2});
    clips.push_back({SoundController::kClipHammer, HammerKnock()});
    clips.push_back(
        {SoundController::kClipRewarded, HalveRate(Rewarded()), tb::kWavSampleRate / 2});
    clips.push_back({kMusicWin, HalveRate(MusicWin()), tb::kWavSampleRate / 2});
    clips.push_back({kMusicLose, HalveRate(MusicLose()), tb::kWavSampleRate / 2});
    // The looping tracks, at a quarter of the rate: they are long, and soft enough not to miss
    // the top octaves.
    clips.push_back({MusicController::kTrackMap, QuarterRate(MusicMap()), tb::kWavSampleRate / 4});
    clips.push_back(
        {MusicController::kTrackLevel1, QuarterRate(MusicLevel1()), tb::kWavSampleRate / 4});
    clips.push_back(
        {MusicController::kTrackLevel2, QuarterRate(MusicLevel2()), tb::kWavSampleRate / 4});
    clips.push_back(
        {MusicController::kTrackBoss, QuarterRate(MusicBoss()), tb::kWavSampleRate / 4});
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
        if (!tb::WriteWav(file, ToSamples(clip.samples), clip.sampleRate)) {
            err << "make-sounds: cannot write " << file.string() << "\n";
            return 1;
        }
    }
    return 0;
}
