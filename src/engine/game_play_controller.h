#pragma once
// The per-frame game flow of one level: polls touch input, runs the processing phase one step a
// frame (waits, drop passes, cascade checks, the end of the turn) and times the idle hint.
#include <cstdint>
#include <string_view>
#include <vector>

#include "pieces/piece_ref.h"
#include "platform/math.h"
#include "platform/node.h"
#include "platform/routine.h"

class BossScript;
class Clear_JuiceScript;
class CountStarLevel;
class EffectController;
class MapController;
class PopsicleController;
class PopupGame;
class Tile;
namespace tb {
class Node;
class SkeletonAnimation;
}  // namespace tb

// The guided introduction a level may open on, told by the match finder when the level's first
// match is made (the shell owns the overlay).
class IIntroduction {
  public:
    virtual ~IIntroduction() = default;
    virtual void OnFirstMatch() = 0;
};

class GamePlayController : public tb::Component {
  public:
    static constexpr float kHelpDelay = 7.0f;
    // The level's start banner stays at least this long, and the board takes no swap before it
    // has gone. In the order mode it stays until the first customer stands at the counter, so
    // that the first move's pieces count for somebody (never longer than the second bound).
    static constexpr float kStartBannerTime = 1.8f;
    static constexpr float kLongestFirstCustomerWait = 10.f;
    // A tap during the win's bonus runs the rest of it this many steps a frame: the same
    // specials fire and score the same points, only sooner.
    static constexpr int kBonusSkipSteps = 8;
    // The first order level and the first boss level open on their guided introduction.
    static constexpr int kOrderIntroductionLevel = 1;
    static constexpr int kBossIntroductionLevel = 15;
    // Whether the teaching material is on (the introductions and the tips button): on in the
    // game; headless sessions turn it off unless asked, so that scripted play of level 1 starts
    // on a free board and the screen's buttons stay those of play.
    static inline bool tutorialsEnabled = true;
    static bool IsIntroductionLevel(int level);

    MapController* mapController = nullptr;
    BossScript* bossScript = nullptr;
    static GamePlayController* gamePlayController;
    bool dropFlag = false;
    bool dropDiagonalFlag = false;
    bool cascadeFlag = false;
    bool executeFlag = false;
    bool isReceivingInput = true;
    bool finalTryFlag = false;
    bool bonusingFlag = false;
    bool noAnyMove = false;
    int gameInterceptorCount = 0;
    float executionDelay = -1.f;
    float helpDelay = kHelpDelay;
    bool isCheckColorGrid = false;
    bool isCheckHatDeGrid = false;
    bool isHaveHatDe = false;
    bool isTurnHelp = true;
    float executionDelayTime = -1.f;
    bool isPassFirstTime = false;

    // Whether the scene opens the level with a start banner, which the board waits for.
    bool hasStartBanner = false;
    // Shown by the start of tutorial levels; the scene sets it.
    tb::Node* introduce = nullptr;
    // The introduction's script on that overlay, told of the level's first match.
    IIntroduction* introduction = nullptr;
    // The moves counter of the HUD; the scene sets it.
    tb::TextRenderer* movesText = nullptr;

    // Screen furniture fitted to the screen's shape when the scene starts (each only if the
    // scene has it). Panels take a uniform scale; the boxes are scaled and their height on
    // screen follows; the bars keep their width and stretch in height.
    tb::Node* winPanel = nullptr;
    tb::Node* losePanel = nullptr;
    tb::Node* pausePanel = nullptr;
    tb::Node* coinPanel = nullptr;
    tb::Node* secondBackground = nullptr;
    tb::Node* movesBox = nullptr;
    tb::Node* goalBox = nullptr;
    tb::Node* bossHealthBox = nullptr;
    tb::Node* scoreBox = nullptr;
    tb::Node* background = nullptr;
    tb::Node* bottomBar = nullptr;
    tb::Node* topBar = nullptr;
    tb::Node* lv1 = nullptr;  // tutorial overlays whose children stretch like the bars
    tb::Node* lv3 = nullptr;

    // The scale factor of the screen furniture for a width-to-height ratio: 1 at 9:16, larger
    // for taller screens, rounded to two decimals (ties to even).
    static float ScreenScale(float aspect);

    void Awake() override;
    // Room for the level end's lists on a board of `cells` cells, made when play starts.
    void ReserveForLevelEnd(size_t cells);
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

    void UpdateGameFlow(float dt);
    bool UpdateDrop();
    void UpdateCascade();
    void SetExecutionDelay(float time, float _time);
    void OnTileCleared(tb::Vec3 position);
    void OnTileFinishedMoving();
    void GridColorEffect();
    // Chestnuts on exit cells leave (at a turn's end); returns whether one did.
    bool CheckHatDe();
    void BossDropBlocker();
    void NoTouch();
    void YesTouch();
    void RePlay();

    // The level's end: the popups, the score meter, the modes' lose animations, the celebration
    // and the moves-left bonus (the scene sets them; any may be missing).
    EffectController* effectControll = nullptr;
    PopsicleController* popsicleControll = nullptr;
    Clear_JuiceScript* clearJuice = nullptr;
    PopupGame* popupGame = nullptr;
    CountStarLevel* countStar = nullptr;
    tb::Node* scoreRibbon = nullptr;
    tb::SkeletonAnimation* littleGirlske = nullptr;
    int runLittleGirl = 0;
    bool isShowBuyMove = false;
    bool isWinEffect = false;
    tb::Node* textWin = nullptr;
    // Where the bonus stars start their flight (world position), and where the win bursts go.
    tb::Vec3 starStartPoint{0, 6.f, 0};
    tb::Node* effectParent = nullptr;

    // Bounds for boards that never settle or never offer a move, which only play reveals.
    // Real play stays far below both; a level that reaches one ends with a notice.
    static constexpr int kMaxCascadePasses = 40;    // cascade passes that find work in a turn
    static constexpr int kMaxReshufflesInARow = 3;  // reshuffles with no move found between
    int cascadePasses = 0;
    int reshufflesInARow = 0;
    // At a turn end: whether the board is reshuffled for want of a move. False once the
    // reshuffles in a row reach their bound, or when the board holds no piece a reshuffle could
    // deal; the level is then ended as stuck.
    bool MayReshuffle(bool anyPieceToDeal);
    // A turn end found a move: the reshuffles in a row start again from 0.
    void MoveFound() { reshufflesInARow = 0; }
    // Ends a level that cannot go on: the flow stops, and the lose popup comes with `message`
    // (the win popup if the level was already won).
    void EndLevelStuck(std::string_view message);
    bool Stuck() const { return stuck_; }

    // Whether the board takes the player's swaps yet (the start banner has gone, and in the
    // order mode the first customer can take pieces).
    bool InputOpen() const { return inputOpen_; }
    // Seconds since the level opened.
    float SinceStart() const { return sinceStart_; }
    // Whether a tap has sped up the rest of the win's bonus.
    bool SkippingBonus() const { return skipping_; }

    // Raises and lowers the busy counter of long effects; it never goes below 0.
    void AddInterceptor() { ++gameInterceptorCount; }
    void RemoveInterceptor() {
        if (gameInterceptorCount > 0) --gameInterceptorCount;
    }

    // The level state check that runs at the end of every turn (win, loss, moves left).
    void CheckStateGame();
    // Turns the moves left into special pieces, one every 0.3 s, then fires them.
    void SetTileType();
    // One pass over the board firing every special piece; a pass that finds none on a settled
    // board opens the win popup.
    void AutoEatSpecial();
    // Turns a plain piece into the bonus special piece of the level's mode.
    void RandomTileType(Tile* tile);
    void WinEffect();
    void HideTextwin();
    void ShowLittleGirl();
    void StateLoseCharacter();
    void soundWin();
    void soundLose();
    // Starts a level state check after a delay (the buy-moves dialog closing).
    void CheckStateGameAfter(float seconds);
    // Whether a level state check, the bonus or a firing pass is still under way.
    bool LevelEndPending() const;
    // Shows ManagerGame::MOVE on the moves counter.
    void UpdateMoveDisplay();
    // Attaches a sugar piece's effect object.
    void SugarEff(Tile* tile);
    // The break effect of an ice cage or block at a world position.
    void showIceCageEff(tb::Vec3 position);

  private:
    tb::Routine CheckStateGameRoutine();
    tb::Routine SetTileTypeRoutine();
    tb::Routine AutoEatSpecialRoutine();
    tb::Routine WinEffectRoutine();
    tb::Routine ShowLittleGirlRoutine();
    void CreateEffectStarEnd(Tile* tile);
    void Track(uint64_t routine);

    std::vector<uint64_t> levelEndRoutines_;
    // The level end's bonus: the pieces chosen for a star so far, and the plain pieces left to
    // choose from (gathered again for each move). Kept here with room made when play starts.
    std::vector<PieceRef> bonusChosen_;
    std::vector<Grid*> bonusFree_;
    uint64_t pendingCheckTimer_ = 0;
    uint64_t stateChecks_ = 0;  // level state checks started, so the latest one decides
    bool girlStarted_ = false;
    bool firingPass_ = false;
    bool bonusRunning_ = false;  // the moves left are being turned into specials
    bool stuck_ = false;
    float sinceStart_ = 0;
    bool inputOpen_ = false;
    bool skipping_ = false;

    bool ReadyForInput() const;
    void UpdateBonusSkip();
};
