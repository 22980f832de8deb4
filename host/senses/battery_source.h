#pragma once

#include "pet/host_link/host_messages.h"

#include <QDBusConnection>
#include <QString>
#include <optional>

namespace pemmo {

// Where the battery is read; tests pass a fake.
class BatterySource {
public:
    virtual ~BatterySource() = default;

    // The internal battery, none when there is none.
    virtual std::optional<BatteryReading> battery() = 0;
};

// The kernel's power supplies (/sys/class/power_supply): the first battery that powers
// the computer (not a device's, such as a mouse's), its charge as a fraction of full,
// charging while a mains supply is online.
class SysfsBattery final : public BatterySource {
public:
    explicit SysfsBattery(QString root = QStringLiteral("/sys/class/power_supply"));

    std::optional<BatteryReading> battery() override;

private:
    QString m_root;
};

// The power daemon's display device on the system bus; the kernel's supplies when the
// daemon does not answer.
class UPowerBattery final : public BatterySource {
public:
    UPowerBattery(QDBusConnection bus, BatterySource& fallback);

    std::optional<BatteryReading> battery() override;

private:
    QDBusConnection m_bus;
    BatterySource& m_fallback;
};

}
