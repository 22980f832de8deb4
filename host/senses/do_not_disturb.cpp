/*
 * Tells whether the desktop's do-not-disturb is on and signals when that changes, for GNOME
 * through a loaded module and for KDE over D-Bus. The KDE side keeps the last known value: change
 * signals and replies to its own reads both end in take(), which drops repeats and emits
 * changed(). desktopDoNotDisturb() picks the class from the session's environment.
 */
#include "host/senses/do_not_disturb.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <utility>

namespace pemmo {

namespace {

// Serves both as the bus name and as the interface that owns the property.
constexpr const char* notificationService = "org.freedesktop.Notifications";
constexpr const char* notificationPath = "/org/freedesktop/Notifications";
constexpr const char* inhibitedProperty = "Inhibited";

}

GnomeDoNotDisturb::GnomeDoNotDisturb(QString moduleFile, QObject* parent)
    : DoNotDisturb(parent)
    , m_banners(std::move(moduleFile), gnomeBannersEntry,
          "Focus: GNOME's do-not-disturb cannot be read without its module")
{
    (void)m_banners.get([this](bool shown) { emit changed(!shown); });
}

GnomeDoNotDisturb::~GnomeDoNotDisturb() = default;

// The switch is the reverse of the banners: banners shown means off, banners hidden means on. An
// unknown state stays none instead of turning into off.
std::optional<bool> GnomeDoNotDisturb::isOn() const
{
    const GnomeBanners* const banners = m_banners.made();
    if (!banners)
        return std::nullopt;
    const std::optional<bool> shown = banners->shown();
    return shown ? std::optional<bool>(!*shown) : std::nullopt;
}

KdeDoNotDisturb::KdeDoNotDisturb(QDBusConnection bus, QObject* parent)
    : DoNotDisturb(parent)
    , m_bus(std::move(bus))
{
    // Subscribed before the first read, so a change that comes while the read is under way is not
    // missed. The slot is matched by its text, so a change to its parameters must be made here
    // too.
    m_bus.connect(QString::fromLatin1(notificationService), QString::fromLatin1(notificationPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
        SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    ask();
}

std::optional<bool> KdeDoNotDisturb::isOn() const
{
    return m_on;
}

void KdeDoNotDisturb::ask()
{
    // A flood of invalidations makes one read under way and one after it, not one each.
    if (m_asking) {
        m_askAgain = true;
        return;
    }
    m_asking = true;
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(notificationService),
        QString::fromLatin1(notificationPath), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(notificationService) << QString::fromLatin1(inhibitedProperty);
    // Asked without waiting: the server may be slow to start with the session.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QDBusVariant> reply = *call;
        call->deleteLater();
        // Cleared before the repeat below, since ask() would otherwise just set m_askAgain and
        // return. A failed reply leaves the last known value standing.
        m_asking = false;
        if (reply.isValid())
            take(reply.value().variant());
        if (std::exchange(m_askAgain, false))
            ask();
    });
}

// The signal either carries the new value in `changed` or names the property in `invalidated`
// without a value; the second case needs a fresh read.
void KdeDoNotDisturb::onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
{
    if (interface != QLatin1String(notificationService))
        return;
    if (changed.contains(QLatin1String(inhibitedProperty)))
        take(changed.value(QLatin1String(inhibitedProperty)));
    else if (invalidated.contains(QLatin1String(inhibitedProperty)))
        ask();
}

void KdeDoNotDisturb::take(const QVariant& inhibited)
{
    // A value of another type is ignored, as toBool() would turn some of them into a plausible
    // answer.
    if (inhibited.typeId() != QMetaType::Bool)
        return;
    const bool on = inhibited.toBool();
    // An empty m_on equals neither true nor false, so the first value is announced even when it is
    // false.
    if (m_on == on)
        return;
    // Stored before the signal, so a receiver that calls isOn() sees the new state.
    m_on = on;
    emit changed(on);
}

std::unique_ptr<DoNotDisturb> desktopDoNotDisturb(QDBusConnection bus)
{
    // An unset variable gives an empty string, which matches neither desktop and ends in null.
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (desktop.contains(QLatin1String("KDE"), Qt::CaseInsensitive))
        return std::make_unique<KdeDoNotDisturb>(std::move(bus));
    // Only GNOME Shell heeds its banners switch; elsewhere a value left in the settings
    // means nothing. The desktop names itself in a colon-separated list ("ubuntu:GNOME").
    if (desktop.split(QLatin1Char(':')).contains(QLatin1String("GNOME"), Qt::CaseInsensitive))
        return std::make_unique<GnomeDoNotDisturb>();
    return nullptr;
}

}
