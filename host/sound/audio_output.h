#pragma once

#include <QString>
#include <functional>
#include <span>

namespace pemmo {

// A mono float output on the default audio device; the sound server's library is
// behind it, in a module loaded with the first sound.
class AudioOutput {
public:
    // Fills what the output plays next, on the output's own thread.
    using Render = std::function<void(std::span<float>)>;
    // Either may come from the output's own thread.
    struct Listener {
        // The server cannot be reached, refused the stream or went away.
        std::function<void(const QString& why)> failed;
        // The connection to the server is up.
        std::function<void()> connected;
    };

    virtual ~AudioOutput() = default;

    // Plays; connects first when there is no connection, without waiting for the server.
    virtual void start() = 0;
    // Pauses; the connection stays for the next sound.
    virtual void stop() = 0;
    // Started, and the server has not refused or dropped the connection since.
    [[nodiscard]] virtual bool isPlaying() const = 0;
    // Between the two `render` does not run; never called inside `render`.
    virtual void lock() const = 0;
    virtual void unlock() const = 0;

    // The module's file and its entry points: `makeEntry` is an AudioOutputMaker.
    static constexpr const char* module = "pemmo-pulse.so";
    static constexpr const char* makeEntry = "pemmoMakeAudioOutput";
};

using AudioOutputMaker = AudioOutput* (*)(int rate, int bufferMs, AudioOutput::Render render, AudioOutput::Listener listener);

}
