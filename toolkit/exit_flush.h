#pragma once

#include <functional>

namespace pemmo {

// Writes the program's records when it is ended by exit() from inside its event loop,
// as Qt's X platform ends it when the X server goes away (exit(1): no unwinding, no
// aboutToQuit). Armed for the life of the object; made once the program has started, so
// the records' stores outlive the write. One per process.
class ExitFlush {
public:
    explicit ExitFlush(std::function<void()> flush);
    ~ExitFlush();
    ExitFlush(const ExitFlush&) = delete;
    ExitFlush& operator=(const ExitFlush&) = delete;
};

}
