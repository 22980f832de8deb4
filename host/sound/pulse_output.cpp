/*
 * Plays what `render` makes through a PulseAudio connection that runs on its own loop thread.
 * start() makes the loop and the connection, the context callback opens the stream once the server
 * is ready, and the stream callback then pauses or resumes it to match m_playing. From there the
 * server asks for samples through onWrite. The program's thread takes the loop's lock before it
 * touches the connection, while the callbacks run with that lock already held. A failure is noted
 * and told to the listener, and nothing is tried again before the next start().
 */
#include "host/sound/pulse_output.h"

#include <pulse/pulseaudio.h>

namespace pemmo {

namespace {

constexpr const char* programName = "Pemmo";

// Lets go of the handle only: the request itself still goes to the server, and nobody waits for
// its answer. A request that could not be made gives null.
void dropOperation(pa_operation* operation)
{
    if (operation)
        pa_operation_unref(operation);
}

QString contextError(pa_context* context)
{
    return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
}

// The loop held for a scope: its thread is between two dispatches meanwhile.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop)
        : m_loop(loop)
    {
        if (m_loop)
            pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock()
    {
        if (m_loop)
            pa_threaded_mainloop_unlock(m_loop);
    }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

}

// The buffer size is counted in whole frames first, then in bytes: 44100 frames a second and 60 ms
// give 2646 frames, or 10584 bytes. The product is taken in 64 bits so that a long buffer does not
// overflow an int. Nothing connects here.
PulseOutput::PulseOutput(int rate, int bufferMs, Render render, Listener listener)
    : m_rate(rate)
    , m_bufferBytes(static_cast<std::uint32_t>(static_cast<std::int64_t>(rate) * bufferMs / 1000) * sizeof(float))
    , m_render(std::move(render))
    , m_listener(std::move(listener))
{
}

PulseOutput::~PulseOutput()
{
    if (!m_loop)
        return;
    // Under the lock the loop's thread is between dispatches, so no callback of the
    // connection runs while it goes; only then is the thread stopped.
    {
        const LoopLock held(m_loop);
        disconnectLocked();
    }
    // The lock is given back by now. Stopping waits for the loop's thread to end, and that thread
    // needs the lock to get there.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

void PulseOutput::lock() const
{
    // Before the first start() there is no loop, so no thread that could call `render` and nothing
    // to hold.
    if (m_loop)
        pa_threaded_mainloop_lock(m_loop);
}

void PulseOutput::unlock() const
{
    if (m_loop)
        pa_threaded_mainloop_unlock(m_loop);
}

void PulseOutput::start()
{
    if (!m_loop && !startLoop())
        return;
    const LoopLock held(m_loop);
    // Set before the connection is looked at, because a stream opened later by the callback reads
    // it to decide whether to start paused.
    m_playing = true;
    // No context counts as unconnected, so the first start and the one after a lost server take
    // the same path: clear away what is left, then connect.
    const pa_context_state_t state = m_context ? pa_context_get_state(m_context) : PA_CONTEXT_UNCONNECTED;
    if (!PA_CONTEXT_IS_GOOD(state)) {
        disconnectLocked();
        connectLocked();
        return;
    }
    // Still connecting: the stream opens once the connection is up.
    if (state != PA_CONTEXT_READY)
        return;
    // The connection can outlive its stream. Then only the stream is made anew.
    if (!m_stream || !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) {
        dropStreamLocked();
        openStreamLocked();
        return;
    }
    applyPlayingLocked();
}

void PulseOutput::stop()
{
    if (!m_loop)
        return;
    const LoopLock held(m_loop);
    // Kept even while still connecting: the stream then opens paused instead of playing.
    m_playing = false;
    applyPlayingLocked();
}

bool PulseOutput::startLoop()
{
    m_loop = pa_threaded_mainloop_new();
    if (m_loop && pa_threaded_mainloop_start(m_loop) >= 0)
        return true;
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
    // With the loop null again, the next start() tries once more, and lock(), stop() and the
    // destructor have nothing to act on.
    m_loop = nullptr;
    m_failed = true;
    if (m_listener.failed)
        m_listener.failed(QStringLiteral("the sound thread did not start"));
    return false;
}

void PulseOutput::connectLocked()
{
    m_failed = false;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, programName);
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), programName, properties);
    // The context holds its own copy of the properties.
    pa_proplist_free(properties);
    if (!m_context) {
        failLocked(QStringLiteral("no connection could be made"));
        return;
    }
    pa_context_set_state_callback(m_context, &PulseOutput::onContextState, this);
    // A pet never starts a sound server of its own: without one it stays silent.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        failLocked(contextError(m_context));
}

void PulseOutput::disconnectLocked()
{
    // The stream belongs to the context, so it goes first.
    dropStreamLocked();
    if (!m_context)
        return;
    // Disconnecting changes the state, which would call back into this object; the callback is
    // taken off before that.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

void PulseOutput::openStreamLocked()
{
    m_failed = false;
    // One channel of floats in the machine's own byte order, which is what onWrite hands to
    // `render`.
    const pa_sample_spec format { PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(m_rate), 1 };
    m_stream = pa_stream_new(m_context, "Pemmo sounds", &format, nullptr);
    if (!m_stream) {
        failLocked(contextError(m_context));
        return;
    }
    pa_stream_set_state_callback(m_stream, &PulseOutput::onStreamState, this);
    pa_stream_set_write_callback(m_stream, &PulseOutput::onWrite, this);
    // The server keeps about bufferMs of sound ahead: short enough that a tap sounds at once.
    const pa_buffer_attr buffer { static_cast<std::uint32_t>(-1), m_bufferBytes, static_cast<std::uint32_t>(-1),
        static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1) };
    // With the latency flag the server fits its whole delay to the buffer asked for, not just this
    // stream's share of it.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | (m_playing ? 0 : PA_STREAM_START_CORKED));
    if (pa_stream_connect_playback(m_stream, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
        failLocked(contextError(m_context));
        dropStreamLocked();
    }
}

void PulseOutput::dropStreamLocked()
{
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    if (pa_stream_get_state(m_stream) == PA_STREAM_READY)
        pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

void PulseOutput::applyPlayingLocked()
{
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    // An error answer is negative and counts as not paused.
    const bool paused = pa_stream_is_corked(m_stream) == 1;
    // Unequal means there is nothing to do: paused while stopped, or running while playing. Only a
    // paused stream that should play, or a running one that should pause, goes on.
    if (paused != m_playing)
        return;
    // What waited in the server's buffer while paused is the silence after the last
    // sound: dropped, so the next sound is heard at once.
    if (m_playing)
        dropOperation(pa_stream_flush(m_stream, nullptr, nullptr));
    dropOperation(pa_stream_cork(m_stream, m_playing ? 0 : 1, nullptr, nullptr));
}

void PulseOutput::failLocked(const QString& why)
{
    m_failed = true;
    if (m_listener.failed)
        m_listener.failed(why);
}

void PulseOutput::onContextState(pa_context* context, void* self)
{
    auto* output = static_cast<PulseOutput*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        // Told before the stream is opened, so a stream that fails at once is reported after the
        // good news and is not wiped out by it.
        if (output->m_listener.connected)
            output->m_listener.connected();
        output->openStreamLocked();
        break;
    case PA_CONTEXT_FAILED:
        // The broken context stays where it is; the next start() finds its state bad and replaces
        // it.
        output->failLocked(contextError(context));
        break;
    case PA_CONTEXT_UNCONNECTED:
    case PA_CONTEXT_CONNECTING:
    case PA_CONTEXT_AUTHORIZING:
    case PA_CONTEXT_SETTING_NAME:
    case PA_CONTEXT_TERMINATED:
        break;
    }
}

void PulseOutput::onStreamState(pa_stream* stream, void* self)
{
    auto* output = static_cast<PulseOutput*>(self);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        // Started or stopped while the stream was being made.
        output->applyPlayingLocked();
        break;
    case PA_STREAM_FAILED:
        output->failLocked(contextError(pa_stream_get_context(stream)));
        break;
    case PA_STREAM_UNCONNECTED:
    case PA_STREAM_CREATING:
    case PA_STREAM_TERMINATED:
        break;
    }
}

// Runs on the loop's thread with the lock held, which is why lock() keeps `render` away. The
// server may lend less room than asked, so the loop goes on until the request is filled: of 10584
// bytes wanted, a first piece of 4096 takes 1024 samples and leaves 6488.
void PulseOutput::onWrite(pa_stream* stream, std::size_t bytes, void* self)
{
    auto* output = static_cast<PulseOutput*>(self);
    while (bytes >= sizeof(float)) {
        // The server's own buffer, aligned for floats: the mix is rendered straight into it.
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data)
            return;
        // Only whole floats are rendered: room for 4098 bytes is used as 4096.
        size -= size % sizeof(float);
        if (size == 0) {
            // A buffer that was begun must be written or given back.
            pa_stream_cancel_write(stream);
            return;
        }
        output->m_render(std::span<float>(static_cast<float*>(data), size / sizeof(float)));
        if (pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= size;
    }
}

}

