#include "platform/preferences.h"

#include <string>
#include <variant>

// The values in memory, which the desktop's database and the page's browser storage both keep:
// reading, writing and the marks of what waits for a flush.
namespace tb {

const Preferences::Value* Preferences::Find(std::string_view key) const {
    auto found = values_.find(key);
    if (found == values_.end() || std::holds_alternative<std::monostate>(found->second.value))
        return nullptr;
    return &found->second.value;
}

int Preferences::GetInt(std::string_view key, int def) const {
    const Value* value = Find(key);
    const int* number = value != nullptr ? std::get_if<int>(value) : nullptr;
    return number != nullptr ? *number : def;
}

float Preferences::GetFloat(std::string_view key, float def) const {
    const Value* value = Find(key);
    const float* number = value != nullptr ? std::get_if<float>(value) : nullptr;
    return number != nullptr ? *number : def;
}

std::string Preferences::GetString(std::string_view key, std::string_view def) const {
    const Value* value = Find(key);
    const std::string* text = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    return text != nullptr ? *text : std::string(def);
}

bool Preferences::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

void Preferences::Set(std::string_view key, Value value) {
    auto found = values_.find(key);
    if (found == values_.end()) {
        found = values_.emplace(std::string(key), Entry{std::move(value)}).first;
    } else {
        // The same value again is already saved or waiting to be: a flush after it costs nothing.
        if (found->second.value == value) return;
        found->second.value = std::move(value);
    }
    if (!found->second.pending) {
        found->second.pending = true;
        ++pending_;
    }
}

void Preferences::Reserve(std::string_view key) {
    if (values_.find(key) == values_.end()) values_.emplace(std::string(key), Entry{});
}

void Preferences::SetInt(std::string_view key, int value) {
    Set(key, Value(value));
}
void Preferences::SetFloat(std::string_view key, float value) {
    Set(key, Value(value));
}
void Preferences::SetString(std::string_view key, std::string_view value) {
    Set(key, Value(std::string(value)));
}

void Preferences::MarkFlushed() {
    for (auto& [key, entry] : values_)
        entry.pending = false;
    pending_ = 0;
}

}  // namespace tb
