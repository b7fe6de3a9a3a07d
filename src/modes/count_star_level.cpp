#include "modes/count_star_level.h"

#include <string>

#include "board/game_constants.h"

void CountStarLevel::CountStar(int points) {
    Contance::SCORE += points;
    if (scoreText) scoreText->text = std::to_string(Contance::SCORE);
}
