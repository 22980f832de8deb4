/*
 * Reads the battery's level and whether it is charging, from the power daemon over D-Bus or from
 * the kernel's supply folders. The D-Bus reader turns to its fallback only when the daemon gives
 * no usable reply to the first question; a reply that there is no battery is final. Both readers
 * prefer a ratio of amounts to a ready-made percentage and clamp the level to 0..1. Nothing is
 * cached, so each question reads the files or calls the bus again.
 */
#include "host/senses/battery_source.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// One attribute of a supply, trimmed; empty when missing or unreadable.
QString attribute(const QDir& supply, const char* name)
{
    QFile file(supply.filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.read(256)).trimmed();
}

std::optional<double> number(const QDir& supply, const char* name)
{
    bool ok = false;
    const double value = attribute(supply, name).toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The charge as a fraction of full: capacity in percent, else energy or charge over
// its full value; none when the full value is 0 or nothing is readable.
std::optional<double> levelOf(const QDir& supply)
{
    // The pairs come before capacity, and both halves of a pair must be readable: energy_now
    // 30000000 of energy_full 40000000 gives 0.75. A full value of 0 or less ends the search at
    // once, without trying the next pair or capacity.
    for (const auto& [now, full] : { std::pair { "energy_now", "energy_full" }, std::pair { "charge_now", "charge_full" } }) {
        const std::optional<double> current = number(supply, now);
        const std::optional<double> maximum = number(supply, full);
        if (current && maximum) {
            if (*maximum <= 0)
                return std::nullopt;
            return std::clamp(*current / *maximum, 0.0, 1.0);
        }
    }
    if (const std::optional<double> percent = number(supply, "capacity"))
        return std::clamp(*percent / 100.0, 0.0, 1.0);
    return std::nullopt;
}

const char* upowerService = "org.freedesktop.UPower";
const char* upowerPath = "/org/freedesktop/UPower";
const char* displayDevicePath = "/org/freedesktop/UPower/devices/DisplayDevice";
const char* deviceInterface = "org.freedesktop.UPower.Device";
constexpr uint batteryType = 2;
// The battery is asked on the main thread: a daemon that does not answer soon counts as absent.
constexpr int answerLimitMs = 500;

// Every property of one object's interface; none when the daemon does not answer.
std::optional<QVariantMap> propertiesOf(const QDBusConnection& bus, const char* path, const char* interface)
{
    // Blocks the calling thread for up to answerLimitMs. An error reply, a timeout and a reply
    // without exactly one argument all come out as none.
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(upowerService), QString::fromLatin1(path),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call << QString::fromLatin1(interface);
    const QDBusMessage reply = bus.call(call, QDBus::Block, answerLimitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    return qdbus_cast<QVariantMap>(reply.arguments().constFirst());
}

}

SysfsBattery::SysfsBattery(QString root)
    : m_root(std::move(root))
{
}

std::optional<BatteryReading> SysfsBattery::battery()
{
    const QDir root(m_root);
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Mains is settled in a pass of its own, because a battery's folder may sort before the mains
    // supply's and the second loop returns at the first usable battery.
    bool onMains = false;
    for (const QString& name : names) {
        const QDir supply(root.filePath(name));
        if (attribute(supply, "type") == QLatin1String("Mains") && attribute(supply, "online") == QLatin1String("1"))
            onMains = true;
    }
    for (const QString& name : names) {
        const QDir supply(root.filePath(name));
        // A supply without a scope file reads as empty here and so counts as the computer's own. A
        // battery whose level cannot be read is passed over for the next one by name.
        if (attribute(supply, "type") != QLatin1String("Battery") || attribute(supply, "scope") == QLatin1String("Device"))
            continue;
        if (const std::optional<double> level = levelOf(supply))
            return BatteryReading { *level, onMains };
    }
    return std::nullopt;
}

// The fallback is borrowed and must outlive this object.
UPowerBattery::UPowerBattery(QDBusConnection bus, BatterySource& fallback)
    : m_bus(std::move(bus))
    , m_fallback(fallback)
{
}

std::optional<BatteryReading> UPowerBattery::battery()
{
    const std::optional<QVariantMap> display = propertiesOf(m_bus, displayDevicePath, deviceInterface);
    if (!display)
        return m_fallback.battery();
    // A property missing from the map reads as 0 or false, so an incomplete answer counts as no
    // battery.
    if (display->value(QStringLiteral("Type")).toUInt() != batteryType || !display->value(QStringLiteral("IsPresent")).toBool())
        return std::nullopt;

    const double energy = display->value(QStringLiteral("Energy")).toDouble();
    const double energyFull = display->value(QStringLiteral("EnergyFull")).toDouble();
    const double percentage = display->value(QStringLiteral("Percentage")).toDouble();
    double level = 0;
    // Energy 45 of EnergyFull 50 gives 0.9. The check above 0 avoids a division by zero and also
    // sends a missing EnergyFull on to Percentage.
    if (std::isfinite(energy) && std::isfinite(energyFull) && energyFull > 0)
        level = energy / energyFull;
    else if (std::isfinite(percentage))
        level = percentage / 100.0;
    else
        return std::nullopt;

    // A second blocking call, made only once there is a level to report. The daemon's own
    // interface has the same name as its service, hence upowerService as the interface. If this
    // call gets no answer, the battery is reported as charging.
    const std::optional<QVariantMap> daemon = propertiesOf(m_bus, upowerPath, upowerService);
    const bool onBattery = daemon && daemon->value(QStringLiteral("OnBattery")).toBool();
    return BatteryReading { std::clamp(level, 0.0, 1.0), !onBattery };
}

}
