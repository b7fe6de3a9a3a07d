#pragma once
// A headless game: an engine with the gameplay scene opened on one level, run frame by frame on
// a fixed step, with touches injected as a player's finger would make them. The headless driver
// and the tests play through it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "board/grid.h"
#include "platform/engine.h"
#include "platform/scene.h"

class GamePlayController;
class MapController;
class PopupGame;

// A component of the open scene, found by one walk of its tree and then held while that scene
// stays open and the node holding it lives, so that a question asked every frame walks nothing.
// The scenes build their components as they open, so what the walk found (or that it found
// none) holds for as long as the scene is open. Instantiated where T is a complete type.
template <class T>
class SceneComponent {
  public:
    T* Get(tb::SceneManager& scenes) const {
        tb::Scene* scene = scenes.Active();
        if (!scene) return nullptr;
        if (scene != scene_ || sceneLife_.expired() || (found_ && foundLife_.expired())) {
            scene_ = scene;
            sceneLife_ = scene->root().LifeToken();
            found_ = scene->root().template GetComponentInChildren<T>();
            foundLife_ = found_ ? found_->node().LifeToken() : std::weak_ptr<const void>();
        }
        return found_;
    }

  private:
    mutable tb::Scene* scene_ = nullptr;
    mutable std::weak_ptr<const void> sceneLife_;
    mutable T* found_ = nullptr;
    mutable std::weak_ptr<const void> foundLife_;
};

struct SessionOptions {
    int level = 1;
    std::optional<std::string> levelDocument;  // played as level `level` instead of the asset
    uint64_t seed = 1;
    float dt = 1.f / 60.f;
    std::filesystem::path assetsDir;  // empty: found the usual way
    std::string prefsPath = ":memory:";
    // The scene the session starts in: "GamePlay" (level `level`), "Loading", "Home" or
    // "MapLevel".
    std::string scene = "GamePlay";
    // Whether the teaching material is on: the guided introductions of the first order and boss
    // levels and the tips button (off, so that scripted play starts on a free board).
    bool tutorials = false;
};

class GameSession {
  public:
    explicit GameSession(SessionOptions options);
    ~GameSession();

    // Opens the level and runs until play has started and the board is at rest or the level is
    // over (at most maxSeconds of game time: as long as a rest may take, so that a board that
    // never settles is ended by the game's own bound first). False, with a message, when the
    // level cannot be played. Started in another scene, it opens that scene and runs its first
    // frame.
    bool Open(std::string* error, float maxSeconds = 120.f);

    // The name of the open scene (empty before the first).
    std::string SceneName() const;
    // Whether the open scene is the one of this name.
    bool InScene(std::string_view name) const;

    void Frame();
    void Frames(int count);
    // Runs frames for `seconds` of game time.
    void Wait(float seconds);
    // Runs frames until the board is at rest or the level is over; false if maxSeconds of game
    // time pass first.
    bool RunUntilRest(float maxSeconds);

    // Playing, no processing phase, nothing suspended, moving, clearing or transforming, and no
    // swap waiting for its completion.
    bool AtRest() const;
    bool LevelOver() const;
    // What the driver's `rest` waits for in a level: a popup waits for the player, or the board
    // is at rest with no level end under way.
    bool LevelSettled() const;

    // The level's popups, and the name of the one shown (empty when none is).
    PopupGame* Popup() const;
    std::string ShownPopup() const;

    // Press on a cell, slide onto its neighbour, release: one touch phase per frame.
    void Swap(int column, int row, Grid::Direction direction);
    // The swap the game hints at since its last look for moves: the cell to swap from and the
    // way to its partner. None while there is no hint.
    struct HintedSwap {
        int column = 0, row = 0;
        Grid::Direction direction = Grid::UNKNOWN;
    };
    std::optional<HintedSwap> Hint() const;
    // Swaps the hinted pair every turn, running until the board rests (at most maxRest game
    // seconds) after each, until the level is won or lost or its moves are used up; ends
    // quietly when there is no hint. False when a board did not settle or the game did not take
    // a swap.
    bool PlayHints(float maxRest = 120.f);
    // Press and release on a cell: two frames.
    void Tap(int column, int row);

    tb::Engine& engine() { return *engine_; }
    MapController* map() const;
    GamePlayController* flow() const;
    Grid* GridAt(int column, int row) const;
    const SessionOptions& options() const { return options_; }
    // Game seconds since the session opened (not reset when a scene opens, so a script can
    // time a replay or the next level against what came before).
    double Time() const;
    int64_t FrameCount() const;

  private:
    tb::Vec2 ScreenOf(int column, int row) const;

    SessionOptions options_;
    std::unique_ptr<tb::Engine> engine_;
    SceneComponent<PopupGame> popup_;
    double openedAt_ = 0;
    int64_t openedFrame_ = 0;
};
