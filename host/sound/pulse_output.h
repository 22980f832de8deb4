#pragma once

#include <QObject>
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
// thread: the rest of the program changes what `render` reads only under a Lock.
class PulseOutput : public QObject {
    Q_OBJECT
public:
    using Render = std::function<void(std::span<float>)>;

    PulseOutput(int rate, int bufferMs, Render render, QObject* parent = nullptr);
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // Plays; connects first when there is no connection, without waiting for the server.
    void start();
    // Pauses; the connection and its stream stay for the next sound.
    void stop();
    // Started, and the server has not refused or dropped the connection since.
    bool isPlaying() const { return m_playing && !m_failed; }

    // Keeps `render` from running while it lives. Never taken inside `render`.
    class Lock {
    public:
        explicit Lock(const PulseOutput& output);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };

signals:
    // The server cannot be reached, refused the stream or went away. May come from the
    // output's thread.
    void failed(const QString& why);
    // The connection to the server is up.
    void connected();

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
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    // Written by the program's thread only, under the lock.
    bool m_playing = false;
    std::atomic<bool> m_failed = false;
};

}
