#include "shell/sound_controller.h"

SoundController* SoundController::sound = nullptr;

void SoundController::Awake() { sound = this; }

void SoundController::OnDestroy() {
    if (sound == this) sound = nullptr;
}

void SoundController::Click() {}
void SoundController::Swap_Move() {}
void SoundController::WrongSwap() {}
void SoundController::MatchSwap(float) {}
void SoundController::dropSoundPlay() {}
void SoundController::BlendedSound() {}
void SoundController::EatSoundPlay() {}
void SoundController::IceSoundPlay() {}
void SoundController::CowSound() {}
void SoundController::Play(std::string_view, float) {}
