#pragma once

#include "pet/core/audio_reading.h"
#include "pet/host_link/host_protocol.h"
#include "pet/services/weather_reading.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

namespace pemmo {

class Clock;
struct AmbientState;
struct EyeConfig;

// The settings the ambient controller follows, named as in the settings record.
struct AmbientSettings {
    bool reactToTime = true;
    bool reactToWeather = false;
    bool reactToMusic = false;
    bool reactToSpoken = false;
    bool followDoNotDisturb = true;
    AudioReading audioReading = AudioReading::automatic;
    double weatherLat = 0;
    double weatherLon = 0;

    // A place was picked: a finite latitude and longitude, not both 0.
    bool hasPlace() const;

    bool operator==(const AmbientSettings&) const = default;
};

// What the ambient controller reads of the settings.
AmbientSettings ambientSettingsOf(const EyeConfig& config);

// Where the controller gets the weather: the weather service, or a stand-in in tests.
struct WeatherSource {
    using ReadingDone = std::function<void(std::optional<WeatherReading> reading)>;

    std::function<void(ReadingDone done)> loadCached;
    // Fetches the reading at the place and keeps it in the cache; nothing on failure.
    std::function<void(double latitude, double longitude, ReadingDone done)> refreshAndShare;

    static WeatherSource service();
};

enum class WeatherRefresh { ifStale, force };

// Keeps what the desk pet knows of its surroundings current: polls the host for
// music, quiet mode and calls, keeps the local hour and refreshes the weather, and
// announces every change. Replies that arrive out of order never undo a newer one.
class AmbientController : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;

    explicit AmbientController(AmbientSettings settings, const Clock& clock, WeatherSource weather,
        QObject* parent = nullptr);
    ~AmbientController() override;

    const AmbientSettings& settings() const { return m_settings; }
    const std::optional<WeatherReading>& weather() const { return m_weather; }
    const MusicState& music() const { return m_music; }
    int hour() const { return m_hour; }
    bool isQuiet() const { return m_quiet; }
    bool isInCall() const { return m_inCall; }

    // Loads the cached weather, starts the timers, then polls once and refreshes
    // the weather; `done` runs when all of it has answered.
    void init(Done done = {});
    // Follows new settings; a new place, or weather switched on, forces a fetch.
    void onConfigChanged(const AmbientSettings& settings);

    // One beat of the 3 s poll: music, quiet and call, not waiting for each other.
    void poll();
    void pollMusic(Done done = {});
    void pollQuiet(Done done = {});
    void pollCall(Done done = {});
    // The minute tick: announces a new local hour.
    void tickHour();
    void refreshWeather(WeatherRefresh how = WeatherRefresh::ifStale, Done done = {});

    // Writes the readings into a face's ambient state; bed and wake times are left alone.
    void applyTo(AmbientState& state) const;
    // Stops the timers; replies still on their way are then ignored.
    void dispose();

signals:
    void changed();

private:
    // Tickets of one kind of request, so that a reply older than the newest one
    // already applied is dropped when the host answers out of order.
    struct ReplyOrder {
        std::uint64_t asked = 0;
        std::uint64_t applied = 0;

        std::uint64_t ticket() { return ++asked; }
        // Each ticket is answered once, so one at or below the applied one is old.
        bool accepts(std::uint64_t ticket)
        {
            if (ticket <= applied)
                return false;
            applied = ticket;
            return true;
        }
        // A value set here outranks every reply still on its way.
        void overrule() { applied = asked; }
    };

    int localHour() const;

    AmbientSettings m_settings;
    const Clock& m_clock;
    WeatherSource m_source;
    std::optional<WeatherReading> m_weather;
    MusicState m_music;
    int m_hour = 12;
    QTimer m_hourTimer;
    QTimer m_pollTimer;
    QTimer m_weatherTimer;
    bool m_quiet = false;
    bool m_inCall = false;
    bool m_disposed = false;
    ReplyOrder m_musicOrder;
    ReplyOrder m_quietOrder;
    ReplyOrder m_callOrder;
    ReplyOrder m_weatherOrder;
};

}
