#include "modes/count_star_level.h"

void CountStarLevel::CountStar(int) {}
