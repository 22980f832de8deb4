#pragma once

#include <cstdio>
#include <cstdlib>

namespace pemmo::fuzz {

// Stops the run with a message the fuzzer reports as a crash, with its input kept.
inline void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

}
