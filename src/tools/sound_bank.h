#pragma once
// The game's sound effects, synthesised from notes and written as WAV files.
#include <filesystem>
#include <ostream>

// Writes every clip the game plays into dir (created when missing). Returns 0 on success, 1 when
// a file cannot be written (the reason goes to err).
int WriteSoundBank(const std::filesystem::path& dir, std::ostream& err);
