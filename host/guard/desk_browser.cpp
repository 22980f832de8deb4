/*
 * Keeps the guard's settings as single values in the settings store and turns what is stored into
 * values the guard can use. Getters read the store on each call and check the range, falling back
 * to a default or to none; setters go through write(). The nag and close minutes depend on each
 * other: setNagMinutes() may move the stored close time, and closeMinutes() corrects the pair
 * again when reading. The clock matters only for the snooze, which ends by itself once its time
 * has passed.
 */
#include "host/guard/desk_browser.h"

#include "host/host_settings.h"
#include "toolkit/clock.h"
#include "toolkit/prefs_store.h"

#include <QUrl>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// Minutes beyond a year are a damaged store, not a choice; they would also overflow
// the close time's nag + 1.
constexpr std::int64_t maxMinutes = 365 * 24 * 60;
constexpr double msPerSecond = 1000;
constexpr int maxPort = 65535;

}

DeskBrowser::DeskBrowser(HostSettings& settings, const Clock& clock)
    : m_store(settings.store())
    , m_clock(clock)
{
}

// A failed write is only logged and the caller is not told, so the next getter shows what the
// store really holds.
void DeskBrowser::write(const char* key, const auto& value)
{
    if (!m_store.put(key, PrefValue { value }))
        qWarning("shoo: could not keep the setting %s", key);
}

bool DeskBrowser::isOn() const
{
    return m_store.getBool(onKey).value_or(false);
}

void DeskBrowser::setOn(bool on)
{
    write(onKey, on);
}

bool DeskBrowser::active() const
{
    return isOn() && !snoozedUntilMs();
}

bool DeskBrowser::fast() const
{
    return m_store.getBool(fastKey).value_or(false);
}

// A missing, negative or too large number gives none, which lets each caller put its own default
// in place.
std::optional<std::int64_t> DeskBrowser::minutesAt(const char* key) const
{
    const std::optional<std::int64_t> minutes = m_store.getInt(key);
    if (minutes && *minutes >= 0 && *minutes <= maxMinutes)
        return minutes;
    return std::nullopt;
}

std::int64_t DeskBrowser::nagMinutes() const
{
    return minutesAt(nagKey).value_or(defaultNagMinutes);
}

void DeskBrowser::setNagMinutes(std::int64_t minutes)
{
    minutes = std::clamp<std::int64_t>(minutes, 0, maxMinutes);
    write(nagKey, minutes);
    // With a stored close of 20, a nag of 15 changes nothing, but a nag of 20 moves the close to
    // 30, the first choice above it. A nag of 60 is above the last choice, so the close becomes
    // 70.
    if (minutes < storedCloseMinutes())
        return;
    const auto above = std::find_if(closeChoices.begin(), closeChoices.end(), [minutes](std::int64_t choice) { return choice > minutes; });
    constexpr std::int64_t stepBeyondChoices = 10;
    write(closeKey, above != closeChoices.end() ? *above : minutes + stepBeyondChoices);
}

std::int64_t DeskBrowser::storedCloseMinutes() const
{
    return minutesAt(closeKey).value_or(defaultCloseMinutes);
}

void DeskBrowser::setStoredCloseMinutes(std::int64_t minutes)
{
    write(closeKey, std::clamp<std::int64_t>(minutes, 0, maxMinutes));
}

std::int64_t DeskBrowser::closeMinutes() const
{
    // setStoredCloseMinutes() does not look at the nag, so the order is enforced here: a stored
    // close of 10 with a nag of 15 is used as 16.
    return std::max(storedCloseMinutes(), nagMinutes() + 1);
}

std::vector<std::string> DeskBrowser::sites() const
{
    return m_store.getTextList(sitesKey).value_or(std::vector<std::string> {});
}

void DeskBrowser::setSites(const std::vector<std::string>& sites)
{
    write(sitesKey, sites);
}

std::optional<std::int64_t> DeskBrowser::snoozedUntilMs() const
{
    const std::optional<double> seconds = m_store.getDouble(snoozeKey);
    // NaN would pass both comparisons below, as each is false for it, and then reach the integer
    // cast.
    if (!seconds || !std::isfinite(*seconds))
        return std::nullopt;
    const double untilMs = *seconds * msPerSecond;
    // Far beyond any clock: a damaged value, not a snooze.
    constexpr double maxMs = 1e15;
    if (untilMs <= static_cast<double>(m_clock.nowMs()) || untilMs > maxMs)
        return std::nullopt;
    return static_cast<std::int64_t>(untilMs);
}

void DeskBrowser::setSnoozedUntilMs(std::optional<std::int64_t> untilMs)
{
    // The store holds seconds with a fraction, so 1500 ms is written as 1.5 and read back as 1500.
    if (untilMs)
        write(snoozeKey, static_cast<double>(*untilMs) / msPerSecond);
    else
        write(snoozeKey, std::int64_t { 0 });
}

int DeskBrowser::debugPort() const
{
    const std::optional<std::int64_t> port = m_store.getInt(debugPortKey);
    if (!port)
        return defaultDebugPort;
    // 0 is kept because it switches the protocol off; -1 or 70000 gives the default port.
    return *port >= 0 && *port <= maxPort ? static_cast<int>(*port) : defaultDebugPort;
}

std::optional<std::string> DeskBrowser::site(std::string_view url)
{
    const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())), QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;
    QString host = parsed.host().toLower();
    if (host.isEmpty())
        return std::nullopt;
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    if (host.isEmpty())
        return std::nullopt;
    return host.toStdString();
}

}
