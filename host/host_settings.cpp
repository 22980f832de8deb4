/*
 * Holds switches in a map of unwritten values in front of the store: setters fill the map and
 * start two timers, getters look there before the store, and flush() takes what differs to the
 * store in one batch. Either timer or the destructor runs flush(). The hiding time and the
 * calendar list bypass the map and are put in the store at once.
 */
#include "host/host_settings.h"

#include "toolkit/app_folders.h"
#include "toolkit/prefs_store.h"

#include <QtGlobal>
#include <cmath>
#include <utility>
#include <vector>

namespace pemmo {

HostSettings::HostSettings(std::unique_ptr<PrefsStore> store)
    : m_store(std::move(store))
{
    Q_ASSERT(m_store);
    for (auto [timer, ms] : { std::pair { &m_quiet, quietMs }, std::pair { &m_latest, latestMs } }) {
        timer->setSingleShot(true);
        timer->setInterval(ms);
        QObject::connect(timer, &QTimer::timeout, timer, [this] { flush(); });
    }
}

HostSettings::~HostSettings()
{
    // The timers end with the object, so a switch set less than 300 ms ago would otherwise be
    // lost.
    flush();
}

void HostSettings::flush()
{
    // Both stop, so the next switch set starts a full latest period instead of what is left of
    // this one.
    m_quiet.stop();
    m_latest.stop();
    std::vector<PrefsStore::Write> writes;
    for (const auto& [key, on] : m_unwritten) {
        // A missing value differs from both true and false, so a switch set to its default is
        // still stored. One flipped and flipped back before the flush matches the store and costs
        // no write.
        if (m_store->getBool(key) != on)
            writes.emplace_back(key, PrefValue { on });
    }
    m_unwritten.clear();
    if (!writes.empty() && !m_store->putAll(writes))
        qWarning("Host: could not keep %zu settings", writes.size());
}

QString HostSettings::defaultPath()
{
    return appConfigFolder() + QStringLiteral("/host.sqlite");
}

std::unique_ptr<HostSettings> HostSettings::openDefault()
{
    Result<std::unique_ptr<PrefsStore>> store = PrefsStore::open(defaultPath());
    if (store)
        return std::make_unique<HostSettings>(std::move(store).value());
    // A folder that cannot be made was said as the pet started, with its cause.
    if (store.failure().code != PrefsStore::folderFailure)
        qWarning("Host: settings are kept for this run only: %s", store.failure().message.c_str());
    return inMemory();
}

std::unique_ptr<HostSettings> HostSettings::inMemory()
{
    // The last resort: with no store to fall back on, failure here ends the program.
    Result<std::unique_ptr<PrefsStore>> store = PrefsStore::open(QString::fromLatin1(PrefsStore::memoryPath));
    if (!store)
        qFatal("Host: no settings store at all: %s", store.failure().message.c_str());
    return std::make_unique<HostSettings>(std::move(store).value());
}

bool HostSettings::readBool(const char* key, bool fallback) const
{
    if (const auto unwritten = m_unwritten.find(key); unwritten != m_unwritten.end())
        return unwritten->second;
    return m_store->getBool(key).value_or(fallback);
}

bool HostSettings::isSwitchSet(const char* key) const
{
    // Presence counts, not the value: a switch just set to its default is set, even before it is
    // written.
    return m_unwritten.contains(key) || m_store->getBool(key).has_value();
}

void HostSettings::writeBool(const char* key, bool on)
{
    m_unwritten[key] = on;
    // Restarted by each call, while m_latest keeps its first start. With a switch set every 200 ms
    // the 300 ms never run out, and the write comes 2000 ms after the first one.
    m_quiet.start();
    if (!m_latest.isActive())
        m_latest.start();
}

bool HostSettings::hidden() const
{
    return readBool(hiddenKey, false);
}

void HostSettings::setHidden(bool on)
{
    writeBool(hiddenKey, on);
}

double HostSettings::hiddenUntil() const
{
    const double seconds = m_store->getDouble(hiddenUntilKey).value_or(0);
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void HostSettings::setHiddenUntil(double seconds)
{
    // -5 or a NaN is stored as 0. Reading applies the same test again, since store() lets other
    // code put a value under this key.
    const double kept = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    if (!m_store->put(hiddenUntilKey, PrefValue { kept }))
        qWarning("Host: could not keep the setting %s", hiddenUntilKey);
}

bool HostSettings::hideInCalls() const
{
    return readBool(hideInCallsKey, true);
}

void HostSettings::setHideInCalls(bool on)
{
    writeBool(hideInCallsKey, on);
}

bool HostSettings::quiet() const
{
    return readBool(quietKey, false);
}

void HostSettings::setQuiet(bool on)
{
    writeBool(quietKey, on);
}

bool HostSettings::focusQuiet() const
{
    return readBool(focusQuietKey, false);
}

void HostSettings::setFocusQuiet(bool on)
{
    writeBool(focusQuietKey, on);
}

bool HostSettings::meetings() const
{
    return readBool(meetingsKey, false);
}

void HostSettings::setMeetings(bool on)
{
    writeBool(meetingsKey, on);
}

// A list that was never set gives the default folder; one set to empty stays empty, so no calendar
// is read.
QStringList HostSettings::calendarFiles() const
{
    // Until the user names others, calendars dropped into one folder of the program's are read.
    if (!m_store->contains(calendarFilesKey))
        return { appDataFolder() + QStringLiteral("/calendars") };
    QStringList paths;
    for (const std::string& path : m_store->getTextList(calendarFilesKey).value_or(std::vector<std::string> {}))
        paths << QString::fromStdString(path);
    return paths;
}

void HostSettings::setCalendarFiles(const QStringList& paths)
{
    std::vector<std::string> kept;
    for (const QString& path : paths)
        kept.push_back(path.toStdString());
    if (!m_store->put(calendarFilesKey, PrefValue { std::move(kept) }))
        qWarning("Host: could not keep the setting %s", calendarFilesKey);
}

bool HostSettings::crashReports() const
{
    return readBool(crashReportsKey, true);
}

void HostSettings::setCrashReports(bool on)
{
    writeBool(crashReportsKey, on);
}

}
