/*
 * Reads the calling thread's stack through the backtrace functions and joins its frames into
 * lines, with C++ names demangled where a frame carries one.
 */
#include "toolkit/stack_trace.h"

#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>

namespace pemmo {

namespace {

// "lib.so(_ZN5pemmo3fooEv+0x12) [0x...]" reads better as "lib.so(pemmo::foo()+0x12) [0x...]".
std::string demangledFrame(const char* frame)
{
    std::string line(frame);
    const auto open = line.find('(');
    const auto plus = line.find('+', open == std::string::npos ? 0 : open);
    // In "lib.so(+0x12)" the plus (index 7) directly follows the bracket (index 6): there is no
    // name to demangle.
    if (open == std::string::npos || plus == std::string::npos || plus <= open + 1)
        return line;
    const std::string mangled = line.substr(open + 1, plus - open - 1);
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !name)
        return line;
    return line.substr(0, open + 1) + name.get() + line.substr(plus);
}

}

std::string currentStack(int skip)
{
    constexpr int maxFrames = 64;
    void* frames[maxFrames];
    const int count = backtrace(frames, maxFrames);
    // One allocation holds the array and its strings, so a single free releases both.
    const std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    if (!symbols)
        return {};
    std::string out;
    // Frame 0 is this function: a skip of 2 starts at frame 3, and a negative skip counts as 0.
    for (int i = 1 + (skip > 0 ? skip : 0); i < count; ++i) {
        if (!out.empty())
            out += '\n';
        out += demangledFrame(symbols.get()[i]);
    }
    return out;
}

}
