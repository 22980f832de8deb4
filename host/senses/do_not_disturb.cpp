#include "host/senses/do_not_disturb.h"

// GLib's headers use the word Qt takes for its signals.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace pemmo {

namespace {

constexpr const char* gnomeSchema = "org.gnome.desktop.notifications";
constexpr const char* bannersKey = "show-banners";

constexpr const char* notificationService = "org.freedesktop.Notifications";
constexpr const char* notificationPath = "/org/freedesktop/Notifications";
constexpr const char* inhibitedProperty = "Inhibited";

}

struct GnomeDoNotDisturb::Settings {
    GSettings* settings = nullptr;
    gulong handler = 0;
};

GnomeDoNotDisturb::GnomeDoNotDisturb(QObject* parent)
    : DoNotDisturb(parent)
    , m_settings(std::make_unique<Settings>())
{
    // Opening a schema that is not installed would abort the program: look first.
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    GSettingsSchema* schema = schemas ? g_settings_schema_source_lookup(schemas, gnomeSchema, TRUE) : nullptr;
    if (!schema)
        return;
    const bool hasKey = g_settings_schema_has_key(schema, bannersKey);
    g_settings_schema_unref(schema);
    if (!hasKey)
        return;
    m_settings->settings = g_settings_new(gnomeSchema);
    const auto onChanged = +[](GSettings*, const char*, gpointer self) { static_cast<GnomeDoNotDisturb*>(self)->read(); };
    m_settings->handler = g_signal_connect(m_settings->settings, "changed::show-banners", G_CALLBACK(onChanged), this);
    read();
}

GnomeDoNotDisturb::~GnomeDoNotDisturb()
{
    if (m_settings->settings) {
        g_signal_handler_disconnect(m_settings->settings, m_settings->handler);
        g_object_unref(m_settings->settings);
    }
}

std::optional<bool> GnomeDoNotDisturb::isOn() const
{
    return m_on;
}

void GnomeDoNotDisturb::read()
{
    const bool on = !g_settings_get_boolean(m_settings->settings, bannersKey);
    if (m_on == on)
        return;
    m_on = on;
    emit changed(on);
}

KdeDoNotDisturb::KdeDoNotDisturb(QDBusConnection bus, QObject* parent)
    : DoNotDisturb(parent)
    , m_bus(std::move(bus))
{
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
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(notificationService),
        QString::fromLatin1(notificationPath), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(notificationService) << QString::fromLatin1(inhibitedProperty);
    // Asked without waiting: the server may be slow to start with the session.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isValid())
            take(reply.value().variant());
        call->deleteLater();
    });
}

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
    if (inhibited.typeId() != QMetaType::Bool)
        return;
    const bool on = inhibited.toBool();
    if (m_on == on)
        return;
    m_on = on;
    emit changed(on);
}

std::unique_ptr<DoNotDisturb> desktopDoNotDisturb(QDBusConnection bus)
{
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("KDE"), Qt::CaseInsensitive))
        return std::make_unique<KdeDoNotDisturb>(std::move(bus));
    return std::make_unique<GnomeDoNotDisturb>();
}

}
