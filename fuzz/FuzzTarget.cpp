// One libFuzzer target per reader: TOVEL_FUZZ_READER names it at build time.
#include "Readers.h"

#include "core/Trace.h"

#include <cstdio>
#include <cstdlib>

namespace {
const Tovel::Fuzz::Reader* reader = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    reader = Tovel::Fuzz::FindReader(TOVEL_FUZZ_READER);
    if (!reader) {
        std::fprintf(stderr, "no reader named \"%s\"\n", TOVEL_FUZZ_READER);
        std::exit(2);
    }
    // Millions of refusals would only slow the run (the regression suite
    // checks what they print); a SEVERE line still ends the run as a crash.
    Tovel::Trace::SetThreshold(Tovel::Trace::SEVERE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    reader->feed({data, size});
    return 0;
}
