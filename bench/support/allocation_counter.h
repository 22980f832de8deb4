#pragma once

#include <cstdint>

namespace pemmo::bench {

// Heap allocations made by this process so far; a benchmark that links the counter
// reports the difference per frame.
std::int64_t allocationCount();

}
