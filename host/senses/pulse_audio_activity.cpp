/*
 * Lists the capturing and sounding programs by asking the PulseAudio server over one kept
 * connection. streams() first has connect() bring the context to ready, then sends two list
 * requests whose callbacks fill one shared Query while runUntil() turns the main loop by hand.
 * Nothing runs between calls, so a server that has gone is noticed only when the next call turns
 * the loop or reads the context's state. A failed query drops the connection and gives an empty
 * list, not a partial one.
 */
#include "host/senses/pulse_audio_activity.h"

#include "toolkit/clock.h"

#include <QtGlobal>
#include <chrono>
#include <pulse/pulseaudio.h>

namespace pemmo {

namespace {

// The senses run on the main thread: a server that does not answer soon counts as none.
constexpr std::chrono::milliseconds answerLimit { 500 };

// The program a stream belongs to: its binary, else its desktop id, else its name.
std::string programName(const pa_proplist* properties)
{
    // An empty property counts as a missing one, so the next key is tried.
    for (const char* key : { PA_PROP_APPLICATION_PROCESS_BINARY, PA_PROP_APPLICATION_ID, PA_PROP_APPLICATION_NAME }) {
        if (const char* value = pa_proplist_gets(properties, key); value && *value)
            return value;
    }
    return {};
}

// What both list callbacks write to. It lives on the stack of streams(), so no callback may run
// after that method returns.
struct Query {
    std::vector<AudioStream>* streams = nullptr;
    int pending = 0;
    bool failed = false;
};

void onSourceOutput(pa_context*, const pa_source_output_info* info, int eol, void* userdata)
{
    auto* query = static_cast<Query*>(userdata);
    // PulseAudio calls once for each stream with eol 0, then once more with eol above 0 at the end
    // or below 0 on an error. That last call carries no info, so it must return before info is
    // read.
    if (eol != 0) {
        query->failed = query->failed || eol < 0;
        --query->pending;
        return;
    }
    query->streams->push_back({ programName(info->proplist), info->corked == 0, false });
}

void onSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* userdata)
{
    auto* query = static_cast<Query*>(userdata);
    if (eol != 0) {
        query->failed = query->failed || eol < 0;
        --query->pending;
        return;
    }
    query->streams->push_back({ programName(info->proplist), false, info->corked == 0 });
}

}

PulseAudioActivity::PulseAudioActivity(const Clock& clock)
    : m_clock(clock)
{
}

PulseAudioActivity::~PulseAudioActivity()
{
    disconnect();
}

// One turn is prepare, poll and dispatch, and the list callbacks run from within it. The deadline
// is fixed at the start, so each turn gets only what is left: after 200 ms, the next poll waits
// 300 ms at most. The timeout is in microseconds, as pa_mainloop_prepare takes it.
template<typename Done>
bool PulseAudioActivity::runUntil(const Done& done)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + answerLimit;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        if (pa_mainloop_prepare(m_loop, static_cast<int>(left.count())) < 0 || pa_mainloop_poll(m_loop) < 0
            || pa_mainloop_dispatch(m_loop) < 0)
            return false;
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
            return false;
    }
    return true;
}

bool PulseAudioActivity::connect()
{
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return true;
    // A context that has failed cannot be connected again, so the old one and its loop go before
    // new ones are made.
    disconnect();
    const std::int64_t nowMs = m_clock.monotonicMs();
    if (m_failedAtMs && nowMs - *m_failedAtMs < retryMs)
        return false;
    m_loop = pa_mainloop_new();
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Pemmo senses");
    m_context = pa_context_new_with_proplist(pa_mainloop_get_api(m_loop), "Pemmo senses", properties);
    pa_proplist_free(properties);
    // Asking must never start a sound server of its own.
    const bool ready = m_context && pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0
        && runUntil([this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; });
    if (!ready) {
        if (!m_toldMissing)
            qInfo("Senses: no PulseAudio server answers; no program is heard capturing or sounding");
        m_toldMissing = true;
        // The time from before the attempt, so the pause until the next try includes the time this
        // one took.
        m_failedAtMs = nowMs;
        disconnect();
        return false;
    }
    m_toldMissing = false;
    m_failedAtMs.reset();
    return true;
}

void PulseAudioActivity::disconnect()
{
    // The context works through the loop's API, so it must be let go before the loop is freed.
    // Null pointers are skipped, which lets this run after a half-made connection or twice in a
    // row.
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_loop) {
        pa_mainloop_free(m_loop);
        m_loop = nullptr;
    }
}

std::vector<AudioStream> PulseAudioActivity::streams()
{
    std::vector<AudioStream> found;
    if (!connect())
        return found;
    // Two requests are pending, capture and playback; each end or error call takes one off, and
    // the wait is over at 0.
    Query query { &found, 2 };
    pa_operation* capture = pa_context_get_source_output_info_list(m_context, onSourceOutput, &query);
    pa_operation* playback = pa_context_get_sink_input_info_list(m_context, onSinkInput, &query);
    // Callbacks hold the query: cancel what has not finished before it goes out of scope.
    const bool answered = capture && playback && runUntil([&] { return query.pending <= 0; });
    for (pa_operation* operation : { capture, playback }) {
        if (!operation)
            continue;
        if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_operation_cancel(operation);
        pa_operation_unref(operation);
    }
    // An error also brings the count to 0, so failed is checked as well. Since m_failedAtMs is not
    // set here, the next call connects again without the long pause.
    if (!answered || query.failed) {
        disconnect();
        return {};
    }
    return found;
}

}
