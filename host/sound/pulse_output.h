#pragma once

#include "host/sound/audio_output.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace pemmo {

// Plays one mono float stream on the default PulseAudio sink (or PipeWire's PulseAudio
// service). The stream lives as long as the connection and is paused between sounds,
// so a quiet pet costs the server nothing; a server that went away is connected again
// on the next start(). The samples come from `render`, called on the output's own
// thread: the rest of the program changes what `render` reads only under lock().
class PulseOutput final : public AudioOutput {
public:
    PulseOutput(int rate, int bufferMs, Render render, Listener listener);
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    void start() override;
    void stop() override;
    bool isPlaying() const override { return m_playing && !m_failed; }
    void lock() const override;
    void unlock() const override;

private:
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);

    bool startLoop();
    // These run with the loop locked (or from its own callbacks).
    void connectLocked();
    void disconnectLocked();
    void openStreamLocked();
    void dropStreamLocked();
    void applyPlayingLocked();
    void failLocked(const QString& why);

    int m_rate;
    std::uint32_t m_bufferBytes;
    Render m_render;
    Listener m_listener;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    // Written by the program's thread only, under the lock.
    bool m_playing = false;
    std::atomic<bool> m_failed = false;
};

}
