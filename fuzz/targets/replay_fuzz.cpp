// Fuzz target: the replay file reader (see fuzz/checks.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.h"
#include "fuzz/targets/fuzz_setup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rowfall::fuzz::quietSetup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rowfall::fuzz::runOrAbort(&rowfall::fuzz::checkReplay, data, size);
    return 0;
}
