/*
 * Converts the saved preferences between a typed map and the text of one JSON object.
 * ParsePrefsText rejects the whole text when it is not a JSON object, but drops and counts single
 * entries it cannot hold. PrefsText does the reverse, and the JSON number form carries the type:
 * 1.0f is written as 1.0 and comes back a float, while 1 comes back an int.
 */
#include "web/prefs_text.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace tb::web {

ParsedPrefs ParsePrefsText(std::string_view text) {
    ParsedPrefs parsed;
    // Parsed without exceptions: a damaged store is an ordinary outcome, not an error path.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        parsed.error = "it is not readable JSON";
        return parsed;
    }
    if (!doc.is_object()) {
        parsed.error = "it holds a JSON value that is not an object";
        return parsed;
    }
    for (const auto& [key, value] : doc.items()) {
        if (value.is_number_integer()) {
            const auto number = value.get<int64_t>();
            // Checked while still 64 bits wide, since the cast to int would change the value:
            // 3000000000 is above 2147483647, so it is skipped.
            if (number < std::numeric_limits<int>::min() ||
                number > std::numeric_limits<int>::max()) {
                ++parsed.skipped;
                continue;
            }
            parsed.values.insert_or_assign(key, PrefValue(static_cast<int>(number)));
        } else if (value.is_number_unsigned()) {
            const auto number = value.get<uint64_t>();
            if (number > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
                ++parsed.skipped;
                continue;
            }
            parsed.values.insert_or_assign(key, PrefValue(static_cast<int>(number)));
        } else if (value.is_number_float()) {
            const double number = value.get<double>();
            // A double beyond the float range, such as 1e39, has no defined conversion to float.
            if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
                ++parsed.skipped;
                continue;
            }
            parsed.values.insert_or_assign(key, PrefValue(static_cast<float>(number)));
        } else if (value.is_string()) {
            parsed.values.insert_or_assign(key, PrefValue(value.get<std::string>()));
        } else {
            // Booleans, nulls, arrays and nested objects end here.
            ++parsed.skipped;
        }
    }
    // Skipped entries do not clear ok, and {} gives ok with no values.
    parsed.ok = true;
    return parsed;
}

std::string PrefsText(const PrefMap& values) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        if (const int* number = std::get_if<int>(&value))
            doc[key] = *number;
        else if (const float* real = std::get_if<float>(&value))
            doc[key] = static_cast<double>(*real);
        else
            doc[key] = std::get<std::string>(value);
    }
    // Invalid UTF-8 in a text is replaced rather than refused, so one odd name never stops the
    // rest of the progress being saved.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tb::web
