#pragma once
// The game's sound effects, synthesised from notes and written as WAV files.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// Writes every clip the game plays into dir (created when missing), as <clip>.wav. Returns 0 on
// success, 1 when the folder or a file cannot be written (the reason goes to err).
int WriteSoundBank(const std::filesystem::path& dir, std::ostream& err);

// The names of the clips WriteSoundBank writes, in the order it writes them.
std::vector<std::string> SoundBankClipNames();
