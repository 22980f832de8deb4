#pragma once

#include "host/senses/gnome_banners.h"
#include "toolkit/module_library.h"

#include <QDBusConnection>
#include <QObject>
#include <memory>
#include <optional>

namespace pemmo {

// The desktop's do-not-disturb switch, watched; tests pass a fake.
class DoNotDisturb : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // None until the desktop has told, or when it cannot.
    virtual std::optional<bool> isOn() const = 0;

signals:
    void changed(bool on);
};

// GNOME's switch: notification banners turned off (org.gnome.desktop.notifications
// show-banners), read through its module. Knows nothing where that schema is not
// installed or the module cannot be loaded.
class GnomeDoNotDisturb final : public DoNotDisturb {
    Q_OBJECT
public:
    explicit GnomeDoNotDisturb(QString moduleFile = QString::fromLatin1(gnomeBannersModule), QObject* parent = nullptr);
    ~GnomeDoNotDisturb() override;

    std::optional<bool> isOn() const override;

private:
    ModuleMade<GnomeBanners, BannersChanged> m_banners;
};

// KDE Plasma's switch: the notification server's "Inhibited" property on the session bus.
class KdeDoNotDisturb final : public DoNotDisturb {
    Q_OBJECT
public:
    explicit KdeDoNotDisturb(QDBusConnection bus, QObject* parent = nullptr);

    std::optional<bool> isOn() const override;

private slots:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void ask();
    void take(const QVariant& inhibited);

    QDBusConnection m_bus;
    std::optional<bool> m_on;
    bool m_asking = false;
    // The property changed again while it was being read.
    bool m_askAgain = false;
};

// The switch of the desktop the user runs: Plasma's on KDE, GNOME's on GNOME; null on a
// desktop whose switch the pet does not know.
std::unique_ptr<DoNotDisturb> desktopDoNotDisturb(QDBusConnection bus);

}
