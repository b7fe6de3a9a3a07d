#include "tools/sound_bank.h"

int WriteSoundBank(const std::filesystem::path&, std::ostream&) { return 0; }
