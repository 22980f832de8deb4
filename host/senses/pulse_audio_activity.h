#pragma once

#include "host/senses/audio_activity.h"

#include <cstdint>
#include <optional>

struct pa_context;
struct pa_mainloop;

namespace pemmo {

class Clock;

// The streams of the PulseAudio server (or PipeWire's PulseAudio service): a recording
// stream that is not paused captures, a playing stream that is not paused sounds. Keeps
// one connection and asks afresh on every call; a lost server is reconnected on the
// next call. Without a server every answer is empty, and a server that did not answer is
// tried again only after `retryMs`: the senses ask every few seconds, and each try of a
// missing server costs a connection.
class PulseAudioActivity final : public AudioActivity {
public:
    static constexpr std::int64_t retryMs = 30'000;

    explicit PulseAudioActivity(const Clock& clock);
    ~PulseAudioActivity() override;
    PulseAudioActivity(const PulseAudioActivity&) = delete;
    PulseAudioActivity& operator=(const PulseAudioActivity&) = delete;

    std::vector<AudioStream> streams() override;

private:
    bool connect();
    void disconnect();
    // Runs the loop until `done` holds or the time limit passes; false on time out or a lost server.
    template<typename Done>
    bool runUntil(const Done& done);

    const Clock& m_clock;
    // When the last connection failed, monotonic ms.
    std::optional<std::int64_t> m_failedAtMs;
    pa_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    // So a machine without a sound server logs once, not every few seconds.
    bool m_toldMissing = false;
};

}
