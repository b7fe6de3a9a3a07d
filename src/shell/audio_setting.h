#pragma once
// The music and sound switches of a settings page. Each switch is a pair of buttons, one shown
// while it is on and one while it is off; pressing the one shown flips the switch, which is
// saved at once. Every screen that has switches reads the saved state when it is built.
#include <cstdint>
#include <string_view>

#include "platform/node.h"

class AudioSetting : public tb::Component {
  public:
    tb::Node* musicOnBtn = nullptr;
    tb::Node* musicOffBtn = nullptr;
    tb::Node* soundOnBtn = nullptr;
    tb::Node* soundOffBtn = nullptr;
    bool musicOn = true;
    bool soundOn = true;

    static constexpr std::string_view MUSIC = "MUSIC";
    static constexpr std::string_view SOUND = "SOUND";
    static constexpr std::string_view ON_STATE = "ON";
    static constexpr std::string_view OFF_STATE = "OFF";
    // Sound goes quiet this long after its switch is turned off, so the click is still heard.
    static constexpr float kSoundOffDelay = 0.2f;

    void Awake() override;
    void OnDestroy() override;

    // Reads the saved switches (a missing one is stored as on) and applies them.
    void LoadAudioSetting();
    void HandleMusicBtn();
    void HandleSoundBtn();
    // Shows the on or off button of each switch as it stands.
    void ShowSwitches();

  private:
    void Store(std::string_view key, std::string_view value);
    void ShowMusic();
    void ShowSound();

    uint64_t soundOffTimer_ = 0;
};

namespace tb {
class Node;
}

// Builds the two switches (each an on and an off button, both pressed as "music" or "sound")
// side by side under `parent`, around `at`, `size` units across, with their AudioSetting.
AudioSetting* BuildAudioSwitches(tb::Node& parent, tb::Vec3 at, int order, float size = 1.9f);
