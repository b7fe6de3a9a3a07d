// The software renderer keeps the unchanged start of a frame as a picture: whatever changes from
// frame to frame, the pixels must be those of a renderer that draws everything every frame.
#include "app/sdl_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/offscreen_picture.h"
#include "platform/resources.h"

namespace {

using tb::Camera;
using tb::Color;
using tb::DrawCommand;
using tb::DrawKind;
using tb::SpriteRenderer;
using tb::Vec2;

// One thing on the screen: a picture (or a plain rectangle) at a place.
struct Thing {
    std::string picture;
    Vec2 position;
    Vec2 size{2, 2};
    Color color = Color::White();
    float rotation = 0;
};

using Frame = std::vector<Thing>;

class KeptStart : public ::testing::Test {
  protected:
    static constexpr int kWidth = 90, kHeight = 160;

    KeptStart()
        : resources_(TANGBERRY_SOURCE_ASSETS),
          keepingCanvas_(kWidth, kHeight),
          plainCanvas_(kWidth, kHeight),
          keeping_(keepingCanvas_.renderer(), resources_),
          plain_(plainCanvas_.renderer(), resources_) {
        keeping_.KeepUnchangedStart(SDL_PIXELFORMAT_RGB888);
        camera_.pixelWidth = kWidth;
        camera_.pixelHeight = kHeight;
    }

    static void DrawWith(tb::app::SdlRenderer& renderer, const Camera& camera, const Frame& frame) {
        std::vector<SpriteRenderer> sprites(frame.size());
        renderer.BeginFrame(camera);
        for (size_t i = 0; i < frame.size(); ++i) {
            sprites[i].picture = frame[i].picture;
            sprites[i].size = frame[i].size;
            sprites[i].color = frame[i].color;
            DrawCommand command;
            command.kind = DrawKind::Sprite;
            command.position = frame[i].position;
            command.rotation = frame[i].rotation;
            command.sprite = &sprites[i];
            renderer.Draw(command);
        }
        renderer.EndFrame();
    }

    // Draws the frame with both renderers; true when their pixels are the same.
    bool DrawAndCompare(const Frame& frame) {
        DrawWith(keeping_, camera_, frame);
        DrawWith(plain_, camera_, frame);
        const SDL_Surface* a = keepingCanvas_.surface();
        const SDL_Surface* b = plainCanvas_.surface();
        for (int y = 0; y < kHeight; ++y)
            if (std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                            static_cast<const char*>(b->pixels) + y * b->pitch, kWidth * 4) != 0)
                return false;
        return true;
    }

    tb::Resources resources_;
    tb::app::SoftwareCanvas keepingCanvas_, plainCanvas_;
    tb::app::SdlRenderer keeping_, plain_;
    Camera camera_;
};

// A background, a board's cells and a frame that stand still, and a piece that moves on top.
Frame Board(float piece = 0, Color cell = Color::White()) {
    return {
        {"gameplay_bg", {0, 0}, {9, 16}},
        {"cell_0", {-1, 0}, {2, 2}, cell},
        {"cell_1", {1, 0}, {2, 2}},
        {"", {0, -1.5f}, {6, 0.5f}, Color{0.2f, 0.6f, 0.3f, 0.5f}},
        {"border_top", {0, 1.2f}, {4, 0.5f}},
        {"piece_red", {piece, 0}, {1.6f, 1.6f}},
    };
}

TEST_F(KeptStart, EveryFrameMatchesDrawingEverything) {
    Frame added = Board(0.5f);
    added.insert(added.begin() + 2, Thing{"piece_blue", {0, 3}, {1.5f, 1.5f}});
    Frame removed = Board(0.5f);
    removed.erase(removed.begin() + 1);
    Frame turned = Board(0.5f);
    turned[4].rotation = 30;
    struct Step {
        const char* what;
        Frame frame;
    };
    const std::vector<Step> steps = {
        {"first frame", Board(0)},
        {"the piece moves over a still board", Board(0.25f)},
        {"and again", Board(0.5f)},
        {"a cell below the piece changes colour", Board(0.5f, Color{1, 0.5f, 0.5f, 1})},
        {"it changes back", Board(0.5f)},
        {"a picture comes in among the still ones", added},
        {"it goes again", Board(0.5f)},
        {"a still picture goes", removed},
        {"the frame turns", turned},
        {"everything stands still", Board(0.5f)},
        {"still", Board(0.5f)},
        {"nothing is drawn", {}},
        {"the board is back", Board(0.5f)},
        {"the board is back, still", Board(0.5f)},
    };
    for (const Step& step : steps)
        EXPECT_TRUE(DrawAndCompare(step.frame)) << step.what;
    // The still frames were copied from the kept picture, not drawn again.
    EXPECT_EQ(keeping_.KeptCommandsLastFrame(), Board().size());
}

TEST_F(KeptStart, TheCameraMovingRedrawsEverything) {
    ASSERT_TRUE(DrawAndCompare(Board(0)));
    ASSERT_TRUE(DrawAndCompare(Board(0.1f)));
    EXPECT_GT(keeping_.KeptCommandsLastFrame(), 0u);
    for (float x : {0.5f, 1.f, 1.f}) {
        camera_.center.x = x;
        EXPECT_TRUE(DrawAndCompare(Board(0.2f))) << "camera at " << x;
    }
    camera_.background = Color::Rgb(0x103050);
    EXPECT_TRUE(DrawAndCompare(Board(0.2f))) << "another background colour";
    EXPECT_EQ(keeping_.KeptCommandsLastFrame(), 0u);
    EXPECT_TRUE(DrawAndCompare(Board(0.3f)));
    EXPECT_GT(keeping_.KeptCommandsLastFrame(), 0u);
}

// A popup zooming in, then a burst of big effects at ever new sizes: the rasters left behind are
// dropped, the oldest first, so that what is kept stays within a few screens of pixels, while
// what is on screen now keeps its raster.
TEST_F(KeptStart, RastersLeftBehindAreDroppedWithinABudget) {
    const size_t screen = size_t{kWidth} * kHeight;
    for (int step = 0; step < 120; ++step) {
        const float size = 2.f + static_cast<float>(step % 40) * 0.15f;
        Frame frame = Board(0);
        frame.push_back({"popup_panel", {0, 0}, {size, size}});
        frame.push_back({"fx_dot", {0, 1}, {size * 0.8f, size * 0.8f}});
        ASSERT_TRUE(DrawAndCompare(frame)) << "step " << step;
        EXPECT_LE(keeping_.RasterPixels(), 4 * screen) << "step " << step;
    }
    // Standing still, the board is copied whole; nothing it draws was dropped.
    ASSERT_TRUE(DrawAndCompare(Board(0)));
    ASSERT_TRUE(DrawAndCompare(Board(0)));
    EXPECT_EQ(keeping_.KeptCommandsLastFrame(), Board().size());
}

}  // namespace
