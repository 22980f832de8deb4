#pragma once

#include <string>

namespace pemmo {

// The calling thread's stack as text, one frame a line, innermost first, without
// this function's own frame and the `skip` frames above it. Symbols are what the
// binary exports; "" when the stack cannot be read.
std::string currentStack(int skip = 0);

}
