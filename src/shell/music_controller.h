#pragma once
// The game's music, one instance for the whole run: the home and map track, two tracks for
// ordinary levels (one drawn at random for each level), the boss track, and the win and lose
// jingles, all played on the one music source.
#include <string>
#include <string_view>
#include <vector>

#include "platform/node.h"

namespace tb {
class Engine;
}

class MusicController : public tb::Component {
  public:
    static MusicController* music;

    // The tracks: 0 home and map, 1 and 2 ordinary levels, the last boss levels; each with its
    // volume.
    std::vector<std::string> musicClips = {std::string(kTrackMap), std::string(kTrackLevel1),
                                           std::string(kTrackLevel2), std::string(kTrackBoss)};
    std::vector<float> bg_Volume = {0.5f, 0.45f, 0.45f, 0.5f};
    std::string Win = std::string(kJingleWin);
    float Win_Volume = 0.8f;
    std::string Lose = std::string(kJingleLose);
    float Lose_Volume = 0.8f;
    // Set once the win (lose) jingle has played in this level; cleared when a level starts.
    bool isRunOne = false;
    bool isRunOneLose = false;

    void Awake() override;
    void OnDestroy() override;

    // The home screen's and the map's track.
    void PlayOnMap();
    void PlayOnHome();
    // A level starts: the boss track in a boss battle, otherwise one of the two level tracks,
    // drawn through the game's random generator.
    void PlayOnGamePlay();
    // Once per level each.
    void PlayWin();
    void PlayLose();

    void MusicOn();
    void MusicOff();
    void SetVolumn(float volume);

    // The clip last started, "" before the first.
    const std::string& Playing() const { return playing_; }

    static constexpr std::string_view kTrackMap = "music_map";
    static constexpr std::string_view kTrackLevel1 = "music_level_1";
    static constexpr std::string_view kTrackLevel2 = "music_level_2";
    static constexpr std::string_view kTrackBoss = "music_boss";
    static constexpr std::string_view kJingleWin = "music_win";
    static constexpr std::string_view kJingleLose = "music_lose";

    // The component's own start stays visible beside the helper below that shares its name.
    using tb::Component::Start;

  private:
    void PlayTrack(size_t index);
    void StartClip(std::string_view clip, float volume, bool loop);

    std::string playing_;
};

// Starts the home or the map track when its scene starts.
class SceneMusic : public tb::Component {
  public:
    enum class Track { Home, Map };
    Track track = Track::Home;

    void Start() override;
};

// Makes the sound and music controllers in the engine's persistent tree unless they exist: every
// scene calls it when it is built, so whichever scene opens first creates them.
void CreateAudioControllers(tb::Engine& engine);
