// libFuzzer entry point; the input's journey is in tests/support/fuzz_inputs.h.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::LevelDocument({reinterpret_cast<const char*>(data), size});
    return 0;
}
