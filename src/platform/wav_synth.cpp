/*
 * Turns a list of notes into 16-bit samples and writes them as a mono PCM WAV file.
 * SynthesizeNotes multiplies a waveform level by the envelope gain and the volume for each sample;
 * WriteWav then puts out the header and the samples in little-endian order. One noise generator
 * runs through the whole list, so changing the length of a noise note alters the random values
 * that later ones get.
 */
#include "platform/wav_synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

#include "platform/log.h"
#include "platform/random.h"

namespace tb {
namespace {

// Level of a waveform at phase (in cycles, [0, 1)), from -1 to 1.
float WaveAt(Waveform waveform, double phase, Random& noise) {
    switch (waveform) {
        case Waveform::Sine:
            return static_cast<float>(std::sin(2.0 * std::numbers::pi * phase));
        case Waveform::Square:
            return phase < 0.5 ? 1.0f : -1.0f;
        case Waveform::Triangle:
            // Rises from -1 at phase 0 to 1 at phase 0.5, then falls back; 0.25 and 0.75 both give
            // 0.
            return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
        case Waveform::Noise:
            return noise.Range(-1.0f, 1.0f);
    }
    return 0.0f;
}

// Gain of the attack/decay envelope at sample i of a note of count samples.
float Envelope(const Note& note, int i, int count) {
    const float t = static_cast<float>(i) / static_cast<float>(kWavSampleRate);
    const float remaining = static_cast<float>(count - i) / static_cast<float>(kWavSampleRate);
    // The smaller of the two gains wins, so a note shorter than attack plus decay peaks below full
    // level instead of jumping from one slope to the other.
    float gain = 1.0f;
    if (note.attack > 0.0f && t < note.attack) gain = std::min(gain, t / note.attack);
    if (note.decay > 0.0f && remaining < note.decay) gain = std::min(gain, remaining / note.decay);
    return gain;
}

void PutU16(std::ofstream& out, uint16_t value) {
    const char bytes[2] = {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
    out.write(bytes, 2);
}

void PutU32(std::ofstream& out, uint32_t value) {
    const char bytes[4] = {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff),
                           static_cast<char>((value >> 16) & 0xff),
                           static_cast<char>((value >> 24) & 0xff)};
    out.write(bytes, 4);
}

}  // namespace

int NoteSampleCount(const Note& note) {
    // Written as a negated comparison so that a NaN duration also gives no samples.
    if (!(note.duration > 0.0f)) return 0;
    return static_cast<int>(std::lround(static_cast<double>(note.duration) * kWavSampleRate));
}

std::vector<int16_t> SynthesizeNotes(const std::vector<Note>& notes, uint64_t noiseSeed) {
    Random noise(noiseSeed);
    std::vector<int16_t> samples;
    for (const Note& note : notes) {
        const int count = NoteSampleCount(note);
        const float volume = std::clamp(note.volume, 0.0f, 1.0f);
        const bool rest = !(note.frequency > 0.0f);
        const double step = rest ? 0.0 : static_cast<double>(note.frequency) / kWavSampleRate;
        double phase = 0.0;
        for (int i = 0; i < count; ++i) {
            float level = 0.0f;
            if (!rest) {
                level = WaveAt(note.waveform, phase, noise) * Envelope(note, i, count) * volume;
                phase += step;
                // Keeps only the fraction, as WaveAt expects; this holds even for a step of more
                // than one cycle.
                phase -= std::floor(phase);
            }
            // Rests arrive here with level 0 and so still take up their time. Scaling by 32767
            // keeps both ends in range: 1 gives 32767 and -1 gives -32767.
            samples.push_back(
                static_cast<int16_t>(std::lround(std::clamp(level, -1.0f, 1.0f) * 32767.0f)));
        }
    }
    return samples;
}

bool WriteWav(const std::filesystem::path& path, const std::vector<int16_t>& samples,
              int sampleRate) {
    constexpr uint16_t kChannels = 1;
    constexpr uint16_t kBitsPerSample = 16;
    constexpr uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
    const auto dataBytes = static_cast<uint32_t>(samples.size() * kBlockAlign);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        log::error("Cannot write sound file " + path.string());
        return false;
    }
    out.write("RIFF", 4);
    // The size counts what follows these first 8 bytes: 36 bytes of header, then the data. One
    // second at 44100 Hz has 88200 data bytes, so 88236 is written.
    PutU32(out, 36 + dataBytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    PutU32(out, 16);  // size of the format block
    PutU16(out, 1);   // integer PCM
    PutU16(out, kChannels);
    const auto rate = static_cast<uint32_t>(sampleRate > 0 ? sampleRate : kWavSampleRate);
    PutU32(out, rate);
    PutU32(out, rate * kBlockAlign);  // bytes per second
    PutU16(out, kBlockAlign);
    PutU16(out, kBitsPerSample);
    out.write("data", 4);
    PutU32(out, dataBytes);
    for (int16_t sample : samples)
        PutU16(out, static_cast<uint16_t>(sample));
    // Writes are buffered, so a full disk may show only on flushing; the stream is tested after
    // that.
    out.flush();
    if (!out) {
        log::error("Failed while writing sound file " + path.string());
        return false;
    }
    return true;
}

bool WriteNotesWav(const std::filesystem::path& path, const std::vector<Note>& notes,
                   uint64_t noiseSeed) {
    return WriteWav(path, SynthesizeNotes(notes, noiseSeed));
}

}  // namespace tb
