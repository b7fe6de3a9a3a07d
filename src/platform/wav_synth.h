#pragma once
// A small synthesiser that writes the game's sound effects as 16-bit mono 44.1 kHz WAV files from
// a list of notes played one after another.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace tb {

enum class Waveform { Sine, Square, Triangle, Noise };

struct Note {
    float frequency = 440.0f;  // Hz; 0 or below is a rest
    float duration = 0.1f;     // seconds
    Waveform waveform = Waveform::Sine;
    float attack = 0.005f;  // seconds of linear rise at the start
    float decay = 0.05f;    // seconds of linear fall at the end
    float volume = 0.8f;    // 0 to 1
};

constexpr int kWavSampleRate = 44100;

// Number of samples a note takes (its duration rounded to whole samples).
int NoteSampleCount(const Note& note);

// The samples of the notes one after another. Noise is drawn from a generator seeded with
// noiseSeed, so the same notes always give the same sound.
std::vector<int16_t> SynthesizeNotes(const std::vector<Note>& notes, uint64_t noiseSeed = 1);

// Writes the samples as a WAV file at sampleRate samples a second; false when the file cannot be
// written. A lower rate keeps long clips (music jingles) small.
bool WriteWav(const std::filesystem::path& path, const std::vector<int16_t>& samples,
              int sampleRate = kWavSampleRate);

// SynthesizeNotes then WriteWav.
bool WriteNotesWav(const std::filesystem::path& path, const std::vector<Note>& notes,
                   uint64_t noiseSeed = 1);

}  // namespace tb
