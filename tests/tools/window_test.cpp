// The game binary run as a player's machine would run it, without a display: its screenshot mode
// and its command line. The screenshots are decoded here (PNG, 8-bit RGB or RGBA) to look at
// their pixels.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// --- a small inflater for the PNG's zlib stream ------------------------------------------

class Inflater {
  public:
    // Only a reference is kept, so the vector passed in must outlive the Inflater.
    explicit Inflater(const std::vector<uint8_t>& zlib) : in_(zlib) {}

    // Reads the two header bytes, then decodes block after block into out_ until one marked as
    // last is done. The result is moved out, so an Inflater is good for a single run.
    std::vector<uint8_t> Run() {
        // The low four bits of the first byte must name method 8, deflate, and bit 0x20 of the
        // second would ask for a preset dictionary, which there is none to give. A stream opening
        // 0x78 0x9c passes: 0x78 & 0x0f is 8 and 0x9c & 0x20 is 0.
        if (in_.size() < 2 || (in_[0] & 0x0f) != 8 || (in_[1] & 0x20) != 0)
            throw std::runtime_error("not a plain zlib stream");
        pos_ = 2;
        bool last = false;
        while (!last) {
            // The flag comes before the block's type and contents, so the last block is still
            // decoded before the loop ends.
            last = Bits(1) != 0;
            int type = Bits(2);
            if (type == 0)
                Stored();
            else if (type == 1)
                Fixed();
            else if (type == 2)
                Dynamic();
            else
                throw std::runtime_error("bad block type");
        }
        return std::move(out_);
    }

  private:
    // A canonical code in compact form: count[n] is how many codes are n bits long, and symbol
    // lists the used symbols by code length, then by value. The codes themselves follow from that
    // order and need not be stored.
    struct Huffman {
        std::array<int, 16> count{};
        std::vector<int> symbol;
    };

    // Takes bits from the low end of each byte first: from 0x05, Bits(1) gives 1 and then Bits(2)
    // gives 2. Bytes are loaded only when needed, so fewer than eight bits are ever left over,
    // which Stored relies on. Bits(0) gives 0 and reads nothing, as the length and distance codes
    // without extra bits require.
    int Bits(int need) {
        uint32_t value = bitBuffer_;
        while (bitCount_ < need) {
            if (pos_ >= in_.size()) throw std::runtime_error("stream ends early");
            value |= uint32_t{in_[pos_++]} << bitCount_;
            bitCount_ += 8;
        }
        bitBuffer_ = value >> need;
        bitCount_ -= need;
        return static_cast<int>(value & ((1u << need) - 1));
    }

    // A counting sort of the symbols by code length; length 0 means the symbol is not used.
    // Lengths {2, 1, 0, 2} give count[1] = 1 and count[2] = 2, so symbol begins 1, 0, 3.
    static Huffman Build(const int* lengths, int n) {
        Huffman h;
        h.symbol.resize(static_cast<size_t>(n));
        for (int s = 0; s < n; ++s)
            ++h.count[static_cast<size_t>(lengths[s])];
        std::array<int, 16> offsets{};
        // The sum starts at length 1, leaving out count[0], so unused symbols take up no places.
        for (int len = 1; len < 15; ++len)
            offsets[len + 1] = offsets[len] + h.count[len];
        for (int s = 0; s < n; ++s)
            if (lengths[s] != 0) h.symbol[static_cast<size_t>(offsets[lengths[s]]++)] = s;
        return h;
    }

    // Lengthens the code one bit at a time, keeping the first code of the current length and the
    // place of its symbol in the table. With lengths {2, 1, 0, 2} and the bits 1, 1: at length 1
    // the only code is 0, so code 1 goes on; at length 2 first is 2 and index is 1, so code 3
    // yields symbol[1 + 1], which is 3.
    int Decode(const Huffman& h) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= 15; ++len) {
            code |= Bits(1);
            int count = h.count[static_cast<size_t>(len)];
            if (code - count < first) return h.symbol[static_cast<size_t>(index + (code - first))];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        throw std::runtime_error("bad code");
    }

    void Stored() {
        // Stored data starts on a byte boundary. Fewer than eight bits can be waiting here, so
        // dropping them loses only the padding.
        bitBuffer_ = 0;
        bitCount_ = 0;
        if (pos_ + 4 > in_.size()) throw std::runtime_error("stored block ends early");
        // The length is stored low byte first, unlike the numbers in the PNG's own chunks. The two
        // bytes after it hold its complement, which is why four are stepped over.
        size_t len = in_[pos_] | (in_[pos_ + 1] << 8);
        pos_ += 4;
        if (pos_ + len > in_.size()) throw std::runtime_error("stored block ends early");
        out_.insert(out_.end(), in_.begin() + static_cast<long>(pos_),
                    in_.begin() + static_cast<long>(pos_ + len));
        pos_ += len;
    }

    // Decodes symbols until the end marker, 256. Smaller ones are plain bytes; larger ones start a
    // copy of earlier output, a base plus extra bits for both length and distance. Symbol 266
    // becomes index 9, base 13 with one extra bit, so the length is 13 or 14; distance code 5 has
    // base 7 and one extra bit, so 7 or 8.
    void Codes(const Huffman& lengthCodes, const Huffman& distanceCodes) {
        static constexpr int kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static constexpr int kDistanceBase[30] = {
            1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
            193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static constexpr int kDistanceExtra[30] = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                   4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                   9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        while (true) {
            int symbol = Decode(lengthCodes);
            if (symbol < 256) {
                out_.push_back(static_cast<uint8_t>(symbol));
                continue;
            }
            if (symbol == 256) return;
            symbol -= 257;
            // The fixed code has 288 symbols, so 286 and 287 can be decoded although the tables
            // end at 285; this check keeps the index inside them.
            if (symbol >= 29) throw std::runtime_error("bad length");
            int length = kLengthBase[symbol] + Bits(kLengthExtra[symbol]);
            int d = Decode(distanceCodes);
            if (d >= 30) throw std::runtime_error("bad distance");
            size_t distance = static_cast<size_t>(kDistanceBase[d] + Bits(kDistanceExtra[d]));
            // A copy can only reach back into bytes already written; further back, the subtraction
            // below would wrap round.
            if (distance > out_.size()) throw std::runtime_error("distance too far");
            // Copied byte by byte because the source may run into what is being written: distance
            // 1 with length 5 repeats the last byte five times. As the output grows, out_.size() -
            // distance moves along with it.
            for (int i = 0; i < length; ++i)
                out_.push_back(out_[out_.size() - distance]);
        }
    }

    // This block type carries no code tables: the format sets the lengths, and Build turns them
    // into codes just as for a dynamic block.
    void Fixed() {
        int lengths[288];
        for (int s = 0; s < 288; ++s)
            lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        int distances[30];
        std::fill(std::begin(distances), std::end(distances), 5);
        Codes(Build(lengths, 288), Build(distances, 30));
    }

    // The block describes its own codes in two stages: a small code of 19 symbols is read first,
    // and the lengths of the two real codes are then decoded with it.
    void Dynamic() {
        // The order in which the small code's lengths are sent. Those beyond ncode are not sent
        // and stay 0, unused, because the array starts zeroed.
        static constexpr int kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                           11, 4,  12, 3, 13, 2, 14, 1, 15};
        // Declarators in one declaration are evaluated left to right, so the three reads follow
        // the order of the stream. The largest values are 288 and 32, which together just fit the
        // 320 lengths below.
        int nlen = Bits(5) + 257, ndist = Bits(5) + 1, ncode = Bits(4) + 4;
        int lengths[320] = {};
        for (int i = 0; i < ncode; ++i)
            lengths[kOrder[i]] = Bits(3);
        Huffman codeCodes = Build(lengths, 19);
        int index = 0;
        // The array is used again for the real lengths; codeCodes has its own copy of what it
        // needs by now.
        std::fill(std::begin(lengths), std::end(lengths), 0);
        // Both sets of lengths are read as one run, since a repeat may begin in the first and end
        // in the second.
        while (index < nlen + ndist) {
            int symbol = Decode(codeCodes);
            if (symbol < 16) {
                lengths[index++] = symbol;
                continue;
            }
            int value = 0, repeat = 0;
            // Symbol 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros and 18
            // writes 11 to 138 zeros.
            if (symbol == 16) {
                if (index == 0) throw std::runtime_error("repeat without a length");
                value = lengths[index - 1];
                repeat = 3 + Bits(2);
            } else if (symbol == 17) {
                repeat = 3 + Bits(3);
            } else {
                repeat = 11 + Bits(7);
            }
            // Checked before writing, so a long repeat cannot run past the lengths that were
            // announced.
            if (index + repeat > nlen + ndist) throw std::runtime_error("too many lengths");
            while (repeat--)
                lengths[index++] = value;
        }
        Codes(Build(lengths, nlen), Build(lengths + nlen, ndist));
    }

    const std::vector<uint8_t>& in_;
    size_t pos_ = 0;
    // Bits already taken from in_ but not yet used, the next one lowest; bitCount_ says how many
    // there are.
    uint32_t bitBuffer_ = 0;
    int bitCount_ = 0;
    std::vector<uint8_t> out_;
};

// A default Picture, 0 by 0 with no pixels, stands for a screenshot that could not be had.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row from the top
    // The point must lie inside the picture, with y counted down from the top.
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// The caller makes sure that four bytes are there. Each byte is widened before its shift so that a
// high first byte does not land in a sign bit; 00 00 02 1c gives 540.
uint32_t BigEndian(const std::vector<uint8_t>& bytes, size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
           (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// Walks the chunks for the size and the compressed data, inflates that, then undoes each row's
// filter from the top down, as a row may be predicted from the one above. Anything it cannot read
// ends in an exception.
Picture ReadPng(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 bytes are the signature's 8 and the 25 of a whole IHDR chunk: length, type, 13 bytes of
    // data and checksum.
    if (bytes.size() < 33 ||
        !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()))
        throw std::runtime_error("not a PNG");
    Picture picture;
    int channels = 0;
    std::vector<uint8_t> zlib;
    for (size_t at = 8; at + 8 <= bytes.size();) {
        uint32_t length = BigEndian(bytes, at);
        std::string type(bytes.begin() + static_cast<long>(at + 4),
                         bytes.begin() + static_cast<long>(at + 8));
        size_t data = at + 8;
        // Comes before any use of the chunk's contents, so a length larger than the file is
        // refused here.
        if (data + length > bytes.size()) throw std::runtime_error("chunk ends early");
        if (type == "IHDR") {
            picture.width = static_cast<int>(BigEndian(bytes, data));
            picture.height = static_cast<int>(BigEndian(bytes, data + 4));
            int depth = bytes[data + 8], colour = bytes[data + 9], interlace = bytes[data + 12];
            if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0)
                throw std::runtime_error("only 8-bit RGB or RGBA, not interlaced");
            channels = colour == 2 ? 3 : 4;
        } else if (type == "IDAT") {
            // The compressed stream may be cut anywhere between IDAT chunks, so the pieces are
            // joined before inflating.
            zlib.insert(zlib.end(), bytes.begin() + static_cast<long>(data),
                        bytes.begin() + static_cast<long>(data + length));
        } else if (type == "IEND") {
            break;
        }
        // The extra 4 steps over the chunk's checksum.
        at = data + length + 4;
    }
    if (channels == 0) throw std::runtime_error("no IHDR");

    std::vector<uint8_t> raw = Inflater(zlib).Run();
    const size_t stride = static_cast<size_t>(picture.width) * channels;
    // Each row has one filter byte in front of its pixels: 540 RGB pixels take 1620 bytes, plus 1.
    if (raw.size() < (stride + 1) * picture.height)
        throw std::runtime_error("too little pixel data");
    // The row above the first counts as all zeros.
    std::vector<uint8_t> previous(stride, 0), row(stride);
    picture.pixels.reserve(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* line = raw.data() + y * (stride + 1);
        int filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            // The neighbours are bytes of the same channel: a to the left, b above and c above
            // left. In the first pixel there is nothing to the left, so a and c are 0. Bytes of
            // row before i are already restored, as the filters need.
            int a = i >= static_cast<size_t>(channels) ? row[i - channels] : 0;
            int b = previous[i];
            int c = i >= static_cast<size_t>(channels) ? previous[i - channels] : 0;
            int predictor = 0;
            switch (filter) {
                case 1:
                    predictor = a;
                    break;
                case 2:
                    predictor = b;
                    break;
                case 3:
                    predictor = (a + b) / 2;
                    break;
                // Picks the neighbour closest to a + b - c, with ties going to a, then b. For a =
                // 10, b = 20, c = 15 the estimate is 15, the distances are 5, 5 and 0, and c is
                // taken.
                case 4: {
                    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                        pc = std::abs(p - c);
                    predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default:
                    break;
            }
            // The sum is meant to wrap at 256: 250 plus a predictor of 10 gives 4.
            row[i] = static_cast<uint8_t>(line[1 + i] + predictor);
        }
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = row.data() + x * channels;
            // Only three bytes are taken even when a pixel has four, so alpha plays no part in the
            // comparisons.
            picture.pixels.push_back((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]);
        }
        previous.swap(row);
    }
    return picture;
}

// --- running the binary ------------------------------------------------------------------

fs::path TempFile(const std::string& name) {
    // The process id keeps test processes running side by side out of each other's files; within
    // one process the same name gives the same path again.
    return fs::temp_directory_path() /
           ("tangberry_window_" + std::to_string(getpid()) + "_" + name);
}

struct RunResult {
    int status = -1;
    std::string output;
};

// Runs the binary through the shell and waits for it, gathering standard output and errors
// together in a log that is removed after reading. The arguments go in as they are, so callers
// must quote any paths themselves.
RunResult RunBinary(const std::string& arguments) {
    fs::path log = TempFile("output.txt");
    // In the sanitizer build, the display and audio drivers that SDL loads keep a few
    // allocations until the process ends; the game's own memory is checked in-process by the
    // other tests, so the leak check is left to them.
    std::string command =
        std::string(
            "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") +
        TANGBERRY_BINARY + "' " + arguments + " > '" + log.string() + "' 2>&1";
    int raw = std::system(command.c_str());
    RunResult run;
    // A shell that did not exit normally gives -1, which matches no status the tests expect.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(log);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    fs::remove(log);
    return run;
}

// Takes one picture after the given number of frames. The default preferences, ":memory:", keep
// one run's progress from reaching the next, and status is the exit status the caller expects.
Picture Screenshot(int frames, const std::string& extra = "",
                   const std::string& prefs = ":memory:", int status = 0) {
    fs::path file = TempFile("shot_" + std::to_string(frames) + ".png");
    // The name depends only on the frame count, so a file left from before could pass for this
    // run's picture.
    fs::remove(file);
    RunResult run = RunBinary("--screenshot '" + file.string() + "' --frames " +
                              std::to_string(frames) + " --prefs '" + prefs + "' " + extra);
    // Not fatal: a run that ends with the wrong status may still have written a picture worth
    // looking at, and a function returning a value cannot use ASSERT.
    EXPECT_EQ(run.status, status) << run.output;
    if (!fs::exists(file)) {
        ADD_FAILURE() << "no screenshot written: " << run.output;
        return {};
    }
    Picture picture = ReadPng(file);
    fs::remove(file);
    return picture;
}

// Allows some leeway around pure magenta, so slightly blended pixels count too.
bool IsPlaceholderMagenta(uint32_t rgb) {
    int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    return r > 200 && b > 200 && g < 40;
}

TEST(WindowScreenshot, ShowsAPortraitLoadingScreenWithArt) {
    Picture shot = Screenshot(30);
    ASSERT_EQ(shot.width, 540);
    ASSERT_EQ(shot.height, 960);

    std::set<uint32_t> colours(shot.pixels.begin(), shot.pixels.end());
    EXPECT_GT(colours.size(), 500u) << "a drawn screen, not a flat colour";
    // The warm background runs from light at the top to deeper at the bottom.
    EXPECT_NE(shot.At(10, 10), shot.At(10, 950));
    size_t placeholder = 0;
    for (uint32_t p : shot.pixels)
        placeholder += IsPlaceholderMagenta(p) ? 1 : 0;
    // Under half a percent of the pixels: 2592 of the 518400 in a 540 by 960 picture.
    EXPECT_LT(placeholder, shot.pixels.size() / 200) << "every picture was found";
}

TEST(WindowScreenshot, FixedStepMakesTheSamePictureAndTimeMovesIt) {
    Picture first = Screenshot(20);
    Picture again = Screenshot(20);
    Picture later = Screenshot(50);
    // Two failed screenshots would both be empty and so compare equal.
    ASSERT_FALSE(first.pixels.empty());
    EXPECT_TRUE(first.pixels == again.pixels) << "the same frames give the same picture";
    EXPECT_FALSE(first.pixels == later.pixels) << "the spinner and the bar move on";
}

TEST(WindowScreenshot, KeepsThePortraitPictureInsideOtherWindowShapes) {
    struct Case {
        const char* size;
        int width, height;
        int barX, barY;  // a point in the bars around the picture (-1: none)
        int insideX, insideY;
    };
    // A 9:16 picture in 600x600 is about 337 wide, leaving some 131 on each side, so x = 10 lies
    // in a bar. In 400x1000 it is about 711 high, leaving some 144 above and below, so y = 10
    // does.
    const Case cases[] = {
        {"270x480", 270, 480, -1, -1, 135, 240},
        {"600x600", 600, 600, 10, 300, 300, 300},    // bars left and right
        {"400x1000", 400, 1000, 200, 10, 200, 500},  // bars above and below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Picture shot = Screenshot(10, std::string("--size ") + c.size);
        ASSERT_EQ(shot.width, c.width);
        ASSERT_EQ(shot.height, c.height);
        if (c.barX >= 0) {
            EXPECT_EQ(shot.At(c.barX, c.barY), 0u) << "letterbox bars are black";
        }
        EXPECT_NE(shot.At(c.insideX, c.insideY), 0u);
    }
}

TEST(WindowScreenshot, ALevelFillsATallPhoneScreenWithoutBars) {
    // 20:9 and 19.5:9 phones: the backdrop reaches every edge, the board keeps its size.
    const struct {
        const char* size;
        int width, height;
    } cases[] = {{"432x960", 432, 960}, {"444x960", 444, 960}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Picture shot = Screenshot(20, std::string("--level 5 --size ") + c.size);
        ASSERT_EQ(shot.width, c.width);
        ASSERT_EQ(shot.height, c.height);
        // The scene's clear colour (a dark plum) or black would show in a bar.
        const auto bare = [](uint32_t rgb) { return rgb == 0u || rgb == 0x3b1f4au; };
        // The points lie a few pixels in from the edges and at the middle of the top and bottom,
        // where bars of either direction would show.
        for (int x : {2, c.width / 2, c.width - 3})
            for (int y : {1, 6, c.height - 7, c.height - 2})
                EXPECT_FALSE(bare(shot.At(x, y))) << x << "," << y;
    }
}

// The shell's screens on 20:9 and 9:21 phones: their backdrop reaches every edge (a bar would
// show the scene's clear colour or black), and a dialog's dim covers the whole screen.
TEST(WindowScreenshot, HomeAndMapFillATallPhoneScreenWithoutBars) {
    const struct {
        const char* scene;
        uint32_t clear;  // the scene's clear colour
    } scenes[] = {{"Home", 0xf7a8c4u}, {"MapLevel", 0x9ad96bu}};
    const struct {
        const char* size;
        int width, height;
    } sizes[] = {{"432x960", 432, 960}, {"360x840", 360, 840}};
    for (const auto& size : sizes) {
        for (const auto& scene : scenes) {
            SCOPED_TRACE(std::string(scene.scene) + " " + size.size);
            Picture shot =
                Screenshot(40, std::string("--scene ") + scene.scene + " --size " + size.size);
            ASSERT_EQ(shot.width, size.width);
            ASSERT_EQ(shot.height, size.height);
            for (int x : {1, size.width / 2, size.width - 2})
                for (int y : {1, 8, size.height / 2, size.height - 9, size.height - 2}) {
                    EXPECT_NE(shot.At(x, y), 0u) << x << "," << y;
                    EXPECT_NE(shot.At(x, y), scene.clear) << x << "," << y;
                }
        }
        SCOPED_TRACE(std::string("level popup ") + size.size);
        const std::string shape = std::string(" --size ") + size.size;
        Picture map = Screenshot(60, "--scene MapLevel" + shape);
        Picture popup = Screenshot(60, "--scene MapLevel --press level1 --press-frame 5" + shape);
        ASSERT_FALSE(map.pixels.empty());
        ASSERT_FALSE(popup.pixels.empty());
        // Dimming lowers the green channel, so a corner with less green in the popup's picture
        // than in the map's lies under the dim.
        const auto green = [](uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xff); };
        for (int y : {1, size.height - 2})
            for (int x : {1, size.width - 2})
                EXPECT_LT(green(popup.At(x, y)), green(map.At(x, y))) << x << "," << y;
    }
}

// A side panel on a 20:9 phone stays within the screen's width: at both edges the map still
// shows beside it, only dimmed (the panel's pink frame would be far redder than the map), as on
// a 9:16 screen.
TEST(WindowScreenshot, SidePanelsFitATallPhoneScreensWidth) {
    for (const char* size : {"432x960", "540x960"}) {
        SCOPED_TRACE(size);
        const std::string shape = std::string(" --size ") + size;
        Picture map = Screenshot(60, "--scene MapLevel" + shape);
        Picture shop = Screenshot(60, "--scene MapLevel --press shop --press-frame 5" + shape);
        ASSERT_FALSE(map.pixels.empty());
        ASSERT_EQ(map.pixels.size(), shop.pixels.size());
        // Counts edge pixels in the middle third of the height whose red rises by more than 16
        // over the map's. Dimming only lowers red, so a count of 0 means that the panel reaches
        // neither edge.
        int covered = 0;
        for (int y = map.height / 3; y < map.height * 2 / 3; ++y)
            for (int x : {1, map.width - 2})
                covered += ((shop.At(x, y) >> 16) & 0xff) > ((map.At(x, y) >> 16) & 0xff) + 16;
        EXPECT_EQ(covered, 0);
    }
}

// Both runs draw the same 30 frames with a fixed step, so any difference between the pictures
// comes from the preferences.
TEST(WindowScreenshot, TellsThePlayerOnScreenWhenProgressCannotBeSaved) {
    // A folder with someone's files in it where the preferences file should be: it is left
    // alone, and the player sees that nothing will be kept.
    const fs::path folder = TempFile("prefs_folder");
    fs::create_directories(folder / "kept");
    Picture saved = Screenshot(30);
    // The run goes on, and ends with status 1 as the progress was not saved.
    Picture unsaved = Screenshot(30, "", folder.string(), 1);
    EXPECT_TRUE(fs::is_directory(folder / "kept"));
    // Cleaned up before the fatal checks below, which would otherwise leave the folder behind.
    fs::remove_all(folder);
    ASSERT_EQ(saved.pixels.size(), unsaved.pixels.size());
    ASSERT_FALSE(saved.pixels.empty());
    // The notice lies across the bottom of the screen; the rest of the picture is the same.
    auto differing = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < saved.width; ++x)
                n += saved.At(x, y) != unsaved.At(x, y) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(differing(0, 700), 0);
    // More than 40 full rows' worth of pixels, 21600 at a width of 540, must differ within these
    // 95 rows.
    EXPECT_GT(differing(840, 935), saved.width * 40);
}

// The home screen and the map drawn with all their art; pressing a level shows its popup.
TEST(WindowScreenshot, ShowsTheHomeScreenTheMapAndTheLevelPopup) {
    for (const char* scene : {"Home", "MapLevel"}) {
        SCOPED_TRACE(scene);
        Picture shot = Screenshot(30, std::string("--scene ") + scene);
        ASSERT_EQ(shot.width, 540);
        std::set<uint32_t> colours(shot.pixels.begin(), shot.pixels.end());
        EXPECT_GT(colours.size(), 500u);
        size_t placeholder = 0;
        for (uint32_t p : shot.pixels)
            placeholder += IsPlaceholderMagenta(p) ? 1 : 0;
        EXPECT_LT(placeholder, shot.pixels.size() / 200) << "every picture was found";
    }
    Picture map = Screenshot(60, "--scene MapLevel");
    // Pressed at frame 5 of 60, so the popup has 55 frames to open before the picture is taken.
    Picture popup = Screenshot(60, "--scene MapLevel --press level1 --press-frame 5");
    ASSERT_FALSE(map.pixels.empty());
    // The popup's panel dims the map around the dialog.
    const uint32_t before = map.At(20, 900), after = popup.At(20, 900);
    EXPECT_LT(((after >> 8) & 0xff), ((before >> 8) & 0xff));
}

// Without --seed every level opened in the window starts from a fresh seed, so two launches deal
// different boards; with one, the same board every time.
TEST(WindowScreenshot, EachLaunchDealsAFreshBoardUnlessASeedIsGiven) {
    Picture fresh = Screenshot(200, "--level 1");
    Picture another = Screenshot(200, "--level 1");
    Picture seeded = Screenshot(200, "--level 1 --seed 7");
    Picture seededAgain = Screenshot(200, "--level 1 --seed 7");
    // An empty picture here would make the comparison of the two fresh launches meaningless.
    ASSERT_FALSE(fresh.pixels.empty());
    EXPECT_FALSE(fresh.pixels == another.pixels) << "two launches dealt the same board";
    EXPECT_TRUE(seeded.pixels == seededAgain.pixels) << "the same seed dealt different boards";
}

TEST(WindowCommandLine, ExitStatuses) {
    const std::string levels = std::string(TANGBERRY_TEST_DATA) + "/levels/";
    // A file where the preferences' folder would have to be created.
    const fs::path blocker = TempFile("prefs_blocker");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // binary runs.
    std::ofstream(blocker) << "in the way";
    struct Case {
        std::string arguments;
        int status;
    };
    // The pattern is 2 for a request that is refused, whether at the command line or for a swap
    // the board cannot take, and 1 when the picture or the progress cannot be written.
    const Case cases[] = {
        {"level '" + levels + "MapTangberry1.json'", 0},
        {"level '" + levels + "NoSuchLevel.json'", 2},
        {"level", 2},
        {"--frames 0 --screenshot /dev/null", 2},
        {"--size 12by40 --screenshot /dev/null", 2},
        {"--size 10x10 --screenshot /dev/null", 2},
        {"--assets /no/such/folder --screenshot /dev/null", 2},
        {"--no-such-option", 2},
        {"--scene Nowhere --screenshot /dev/null", 2},
        {"--help", 0},
        {"--level 1 --swap 40 1 left --screenshot /dev/null --frames 160", 2},  // off the board
        {"--level 1 --swap 0 0 down --screenshot /dev/null --frames 160", 2},   // its neighbour
        {"--swap 0 0 up --screenshot /dev/null --frames 160", 2},               // no board open
        {"--screenshot '" + TempFile("no_such_folder").string() + "/shot.png' --frames 2", 1},
        {"--prefs '" + blocker.string() + "/sub/prefs.sqlite' --screenshot /dev/null --frames 2",
         1},
    };
    for (const Case& c : cases) {
        RunResult run = RunBinary(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        // A failing run must also say something, whichever of the two output streams it uses.
        if (c.status != 0) {
            EXPECT_FALSE(run.output.empty()) << c.arguments << ": no message";
        }
    }
    fs::remove(blocker);
}

}  // namespace
