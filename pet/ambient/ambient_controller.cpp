/*
 * Gathers hour, weather, music, quiet mode and call state from timers and asynchronous replies,
 * and emits `changed` when a value that matters differs. Each request takes a ticket from its own
 * counter, and its reply is applied only if no newer one was. Replies hold a guarded pointer and
 * stop when the controller is gone or disposed, in which case their `done` is not run. Consumers
 * then call applyTo to copy the readings, filtered by the settings, into a face's state.
 */
#include "pet/ambient/ambient_controller.h"

#include "pet/ambient/ambient_state.h"
#include "pet/host_link/native_bridge.h"
#include "pet/services/weather_service.h"
#include "pet/settings/eye_config.h"
#include "toolkit/clock.h"
#include "toolkit/numbers.h"

#include <QDateTime>
#include <QPointer>
#include <cmath>
#include <utility>

namespace pemmo {
namespace {

// The hour is compared once a minute, so a new hour is noticed up to a minute late.
constexpr int hourTickMs = 60 * 1000;
constexpr int pollMs = 3 * 1000;
constexpr int weatherMs = 20 * 60 * 1000;

void finish(const AmbientController::Done& done)
{
    if (done)
        done();
}

}

bool AmbientSettings::hasPlace() const
{
    // Both zero is the default of the settings and means no place; a latitude of 0 with a
    // longitude of 9 still counts.
    return std::isfinite(weatherLat) && std::isfinite(weatherLon) && (weatherLat != 0 || weatherLon != 0);
}

WeatherSource WeatherSource::service()
{
    return {
        [](ReadingDone done) { WeatherService::loadCached(std::move(done)); },
        [](double latitude, double longitude, ReadingDone done) {
            WeatherService::refreshAndShare(latitude, longitude, std::move(done));
        },
    };
}

AmbientSettings ambientSettingsOf(const EyeConfig& config)
{
    AmbientSettings settings;
    settings.reactToTime = config.reactToTime;
    settings.reactToWeather = config.reactToWeather;
    settings.reactToMusic = config.reactToMusic;
    settings.reactToSpoken = config.reactToSpoken;
    settings.followDoNotDisturb = config.followDoNotDisturb;
    settings.audioReading = config.audioReading;
    settings.weatherLat = config.weatherLat;
    settings.weatherLon = config.weatherLon;
    return settings;
}

AmbientController::AmbientController(AmbientSettings settings, const Clock& clock, WeatherSource weather,
    QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clock(clock)
    , m_source(std::move(weather))
{
    // Read before the first tick, so that tick announces only a real change of hour.
    m_hour = localHour();
    m_hourTimer.setInterval(hourTickMs);
    m_pollTimer.setInterval(pollMs);
    m_weatherTimer.setInterval(weatherMs);
    connect(&m_hourTimer, &QTimer::timeout, this, &AmbientController::tickHour);
    connect(&m_pollTimer, &QTimer::timeout, this, &AmbientController::poll);
    // Called with the defaults, so the timer fetches only when the reading has gone stale.
    connect(&m_weatherTimer, &QTimer::timeout, this, [this] { refreshWeather(); });
}

AmbientController::~AmbientController() = default;

int AmbientController::localHour() const
{
    return QDateTime::fromMSecsSinceEpoch(m_clock.nowMs()).time().hour();
}

void AmbientController::init(Done done)
{
    // The reply may come after the controller was destroyed; the guarded pointer is null then,
    // where a captured `this` would dangle.
    const QPointer<AmbientController> self(this);
    m_source.loadCached([self, done = std::move(done)](std::optional<WeatherReading> cached) mutable {
        if (!self || self->m_disposed)
            return;
        // A fetch that already answered is newer than the cache.
        if (cached && self->m_weatherOrder.applied == 0) {
            // The cached reading takes no ticket, so `applied` stays 0 and the first successful
            // fetch can still replace it.
            self->m_weather = cached;
            emit self->changed();
        }
        // Only asked so that the host can prompt for access; the answer is not needed.
        NativeBridge::isMusicAccessGranted([self, done = std::move(done)](bool) mutable {
            if (!self || self->m_disposed)
                return;
            // The timers start before the first polls answer, so a timed poll can overlap the
            // chain below; the tickets settle which reply counts.
            self->m_hourTimer.start();
            self->m_pollTimer.start();
            self->m_weatherTimer.start();
            // Each step starts from the `done` of the one before, which is how the caller's `done`
            // comes to run after the last of them.
            self->pollMusic([self, done = std::move(done)]() mutable {
                self->pollQuiet([self, done = std::move(done)]() mutable {
                    self->pollCall([self, done = std::move(done)]() mutable {
                        self->refreshWeather(WeatherRefresh::ifStale, std::move(done));
                    });
                });
            });
        });
    });
}

void AmbientController::onConfigChanged(const AmbientSettings& settings)
{
    const bool placeChanged
        = settings.weatherLat != m_settings.weatherLat || settings.weatherLon != m_settings.weatherLon;
    const bool weatherSwitchedOn = settings.reactToWeather && !m_settings.reactToWeather;
    // Stored before the refresh, which reads the switch and the place from m_settings.
    m_settings = settings;
    if (placeChanged || weatherSwitchedOn)
        refreshWeather(WeatherRefresh::force);
    emit changed();
}

void AmbientController::poll()
{
    // With no `done` passed, the three requests go out together and may answer in any order.
    pollMusic();
    pollQuiet();
    pollCall();
}

void AmbientController::pollMusic(Done done)
{
    if (!m_settings.reactToMusic && !m_settings.reactToSpoken) {
        // Music asked for before the switches went off must not come back on.
        m_musicOrder.overrule();
        // Announced only if something was playing, so repeated polls with both switches off stay
        // silent. `done` then runs before this method returns.
        if (m_music.playing) {
            m_music = MusicState::notPlaying();
            emit changed();
        }
        finish(done);
        return;
    }
    // Say tickets 4 and 5 are both out and 5 answers first: `applied` becomes 5, and the late
    // reply to 4 is dropped.
    const std::uint64_t ticket = m_musicOrder.ticket();
    const QPointer<AmbientController> self(this);
    NativeBridge::musicState([self, ticket, done = std::move(done)](MusicState state) {
        if (!self || self->m_disposed)
            return;
        if (self->m_musicOrder.accepts(ticket)) {
            // Compared before the assignment below overwrites the old state.
            const bool news = state.playing != self->m_music.playing || state.kind != self->m_music.kind;
            // The tempo is kept but a change of it alone is not news.
            self->m_music = state;
            if (news)
                emit self->changed();
        }
        // Runs for a dropped reply too, or the chain in `init` would stall.
        finish(done);
    });
}

void AmbientController::pollQuiet(Done done)
{
    if (!m_settings.followDoNotDisturb) {
        // If 7 requests were made, `applied` becomes 7: a pending reply to the seventh is refused,
        // while the next request gets ticket 8 and is accepted.
        m_quietOrder.overrule();
        if (m_quiet) {
            m_quiet = false;
            emit changed();
        }
        finish(done);
        return;
    }
    const std::uint64_t ticket = m_quietOrder.ticket();
    const QPointer<AmbientController> self(this);
    NativeBridge::quietMode([self, ticket, done = std::move(done)](bool quiet) {
        if (!self || self->m_disposed)
            return;
        // The ticket is checked first so that it is recorded even when the value is unchanged.
        // With the tests swapped, an older reply with a different value could still be accepted
        // later.
        if (self->m_quietOrder.accepts(ticket) && quiet != self->m_quiet) {
            self->m_quiet = quiet;
            emit self->changed();
        }
        finish(done);
    });
}

void AmbientController::pollCall(Done done)
{
    // Calls have no switch in the settings, so this request is sent on every poll.
    const std::uint64_t ticket = m_callOrder.ticket();
    const QPointer<AmbientController> self(this);
    NativeBridge::inCall([self, ticket, done = std::move(done)](bool inCall) {
        if (!self || self->m_disposed)
            return;
        if (self->m_callOrder.accepts(ticket) && inCall != self->m_inCall) {
            self->m_inCall = inCall;
            emit self->changed();
        }
        finish(done);
    });
}

void AmbientController::tickHour()
{
    const int hour = localHour();
    if (hour == m_hour)
        return;
    m_hour = hour;
    emit changed();
}

void AmbientController::refreshWeather(WeatherRefresh how, Done done)
{
    // `force` skips only the staleness test; the weather switch and a picked place are needed
    // either way. A skipped refresh still completes its `done`.
    if (!m_settings.reactToWeather || !m_settings.hasPlace()
        || (how == WeatherRefresh::ifStale && m_weather && !m_weather->isStale(m_clock.nowMs()))) {
        finish(done);
        return;
    }
    const std::uint64_t ticket = m_weatherOrder.ticket();
    const QPointer<AmbientController> self(this);
    m_source.refreshAndShare(m_settings.weatherLat, m_settings.weatherLon,
        [self, ticket, done = std::move(done)](std::optional<WeatherReading> reading) {
            if (!self || self->m_disposed)
                return;
            // A failed fetch keeps the old reading, and does not outrank one still on its way.
            if (reading && self->m_weatherOrder.accepts(ticket)) {
                // Announced even when the new reading equals the old one.
                self->m_weather = reading;
                emit self->changed();
            }
            finish(done);
        });
}

// Overwrites the fields it handles on every call, so a face's state keeps nothing from an earlier
// reading when a source is switched off.
void AmbientController::applyTo(AmbientState& state) const
{
    state.hour = m_hour;
    state.reactToTime = m_settings.reactToTime;
    state.reactToWeather = m_settings.reactToWeather;
    state.followDoNotDisturb = m_settings.followDoNotDisturb;
    state.quiet = m_quiet;
    state.inCall = m_inCall;
    state.reactToAudio = m_settings.reactToMusic || m_settings.reactToSpoken;
    // A fixed choice in the settings replaces the kind the host reported; only `automatic` passes
    // that through.
    switch (m_settings.audioReading) {
    case AudioReading::spoken:
        state.audioKind = AudioKind::spoken;
        break;
    case AudioReading::music:
        state.audioKind = AudioKind::music;
        break;
    case AudioReading::automatic:
        state.audioKind = m_music.kind;
        break;
    }
    // Every kind other than spoken follows the music switch. With only reactToSpoken on, audio of
    // unknown kind therefore does not count as playing.
    const bool kindFollowed
        = state.audioKind == AudioKind::spoken ? m_settings.reactToSpoken : m_settings.reactToMusic;
    state.playing = m_music.playing && kindFollowed;
    state.bpm = m_music.bpm;
    if (m_settings.reactToWeather && m_weather) {
        state.weather = m_weather->condition;
        // The state promises 0..1, so an intensity of 1.4 becomes 1 and one that is not a number
        // becomes 0.5.
        state.intensity = clampTo(finiteOr(m_weather->intensity, 0.5), 0.0, 1.0);
        state.temperature = std::isfinite(m_weather->temperatureC) ? std::optional(m_weather->temperatureC)
                                                                    : std::nullopt;
    } else {
        // These match the defaults of AmbientState, so weather that is switched off looks the same
        // as weather not yet known.
        state.weather = WeatherCondition::unknown;
        state.intensity = 0.5;
        state.temperature = std::nullopt;
    }
}

void AmbientController::dispose()
{
    // The flag is what silences pending replies, as stopping the timers cannot recall a request.
    // Nothing sets it back, so disposal is final.
    m_disposed = true;
    m_hourTimer.stop();
    m_pollTimer.stop();
    m_weatherTimer.stop();
}

}
