/*
 * Checks note synthesis at two levels: the 16-bit samples held in memory and the bytes of the WAV
 * file written from them. The file test writes five notes into a temporary directory, reads the
 * file back as raw bytes and decodes the header fields with the two little-endian helpers. The
 * sample tests skip the file and look at the envelope, volume, silence and seeded noise directly.
 * Expected lengths all follow from 44100 samples per second.
 */
#include "platform/wav_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using tbtest::TempDir;

// Little-endian, as RIFF requires: bytes 44 AC 00 00 (hex) give 44100. Each byte passes through
// unsigned char because a plain char may be signed, and a byte of 0x80 or more would then fill the
// higher bits with ones. The caller must make sure that four bytes exist from the given position.
uint32_t U32(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}
uint16_t U16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}

TEST(WavSynth, WritesAValidHeaderAndTheExpectedSamples) {
    TempDir dir;
    const fs::path file = dir.path() / "chime.wav";
    const std::vector<tb::Note> notes = {
        {660.0f, 0.1f, tb::Waveform::Sine, 0.01f, 0.05f, 0.8f},
        {0.0f, 0.05f, tb::Waveform::Sine, 0.0f, 0.0f, 0.8f},  // rest
        {880.0f, 0.0333f, tb::Waveform::Square, 0.0f, 0.01f, 0.5f},
        {440.0f, 0.2f, tb::Waveform::Triangle, 0.02f, 0.1f, 1.0f},
        {1.0f, 0.07f, tb::Waveform::Noise, 0.0f, 0.03f, 0.4f},
    };
    ASSERT_TRUE(tb::WriteNotesWav(file, notes));

    // Whole samples per note: 4410 + 2205 + 1469 (0.0333 s rounds) + 8820 + 3087.
    const uint32_t samples = 4410 + 2205 + 1469 + 8820 + 3087;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // 19991 samples of two bytes after a 44-byte header make 40026 bytes. This is an ASSERT
    // because the reads below index into the header without checking.
    ASSERT_EQ(bytes.size(), 44 + 2 * samples);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes, so it is 40018 here.
    EXPECT_EQ(U32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    EXPECT_EQ(bytes.substr(12, 4), "fmt ");
    EXPECT_EQ(U32(bytes, 16), 16u);
    EXPECT_EQ(U16(bytes, 20), 1u);      // integer PCM
    EXPECT_EQ(U16(bytes, 22), 1u);      // mono
    EXPECT_EQ(U32(bytes, 24), 44100u);  // samples per second
    EXPECT_EQ(U32(bytes, 28), 88200u);  // bytes per second
    EXPECT_EQ(U16(bytes, 32), 2u);      // bytes per sample frame
    EXPECT_EQ(U16(bytes, 34), 16u);     // bits per sample
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(U32(bytes, 40), 2 * samples);
}

TEST(WavSynth, EnvelopeVolumeAndRests) {
    // A square wave is used because its magnitude shows the envelope directly, with no swing
    // through zero to allow for.
    const tb::Note tone{440.0f, 0.1f, tb::Waveform::Square, 0.01f, 0.02f, 0.5f};
    const tb::Note rest{0.0f, 0.01f, tb::Waveform::Square, 0.0f, 0.0f, 1.0f};
    const auto samples = tb::SynthesizeNotes({tone, rest});
    ASSERT_EQ(samples.size(), 4410u + 441u);

    // The attack starts from silence and the decay ends near it.
    EXPECT_EQ(samples.front(), 0);
    // 4409 is the last sample of the tone, just before the rest begins.
    EXPECT_LT(std::abs(samples[4409]), 400);
    // The sustained part sits at the note's volume.
    EXPECT_NEAR(std::abs(samples[2000]), 16384, 2);
    // Compared by magnitude, so a negative peak counts as much as a positive one. Half volume is
    // about 16384 of 32767.
    const auto loudest =
        *std::max_element(samples.begin(), samples.end(),
                          [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
    EXPECT_LE(std::abs(loudest), 16384);
    // The rest is silent.
    EXPECT_TRUE(
        std::all_of(samples.begin() + 4410, samples.end(), [](int16_t s) { return s == 0; }));
}

TEST(WavSynth, NoiseIsRepeatableForASeed) {
    const std::vector<tb::Note> burst = {{1.0f, 0.05f, tb::Waveform::Noise, 0.0f, 0.0f, 1.0f}};
    EXPECT_EQ(tb::SynthesizeNotes(burst, 3), tb::SynthesizeNotes(burst, 3));
    EXPECT_NE(tb::SynthesizeNotes(burst, 3), tb::SynthesizeNotes(burst, 4));
}

TEST(WavSynth, UnwritablePathFails) {
    TempDir dir;
    // The "missing" folder is not created first, so the file cannot be opened, and the failure
    // comes back as false.
    EXPECT_FALSE(tb::WriteWav(dir.path() / "missing" / "x.wav", {0, 1, 2}));
}

}  // namespace
