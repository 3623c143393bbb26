#pragma once
// A property that fails ends the run, so libFuzzer keeps the input that broke it.
#include <cstdlib>

inline void check(bool ok)
{
    if (!ok)
        std::abort();
}
