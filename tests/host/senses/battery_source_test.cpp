/*
 * Tests two ways to read the computer's battery. SysfsBattery reads a folder laid out like the
 * kernel's, which the test writes to a temporary directory. UPowerBattery asks the UPower service
 * over D-Bus, here a mock on the session bus, and turns to another BatterySource when no daemon is
 * there. A reading is a level from 0 to 1 and whether the computer is on mains; no reading means
 * no battery.
 */
#include "host/senses/battery_source.h"
#include "tests/support/dbus_mock.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace pemmo {
namespace {

using Supply = std::map<QString, QString>;

// A /sys/class/power_supply of the test's making: one folder per supply, one file per attribute.
class FakeSupplies {
public:
    // Has to return void for ASSERT_TRUE to compile. A failed assertion leaves this method but not
    // the test that called it.
    void add(const QString& name, const Supply& attributes)
    {
        QDir root(m_dir.path());
        root.mkpath(name);
        for (const auto& [key, value] : attributes) {
            QFile file(root.filePath(name + QLatin1Char('/') + key));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Attribute files in sysfs end with a newline, so the reader has to cope with it here
            // as well.
            file.write((value + QLatin1Char('\n')).toUtf8());
        }
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

TEST(SysfsBatteryTest, TheComputersBatteryAndTheMains)
{
    struct Case {
        const char* what;
        std::vector<std::pair<QString, Supply>> supplies;
        std::optional<BatteryReading> reading;
    };
    const Supply mainsOn { { "type", "Mains" }, { "online", "1" } };
    const Supply mainsOff { { "type", "Mains" }, { "online", "0" } };
    // The level is the present amount over the full one, 1000 / 4000 = 0.25, or capacity as a
    // percentage, 40 giving 0.4. Without a mains supply the computer counts as off mains. A full
    // amount of 0 cannot be divided by, so that battery is passed over and the next one, at 60,
    // answers. A supply with the scope "Device" belongs to an accessory and gives no reading.
    const Case cases[] = {
        { "no supplies", {}, std::nullopt },
        { "only mains", { { "AC", mainsOn } }, std::nullopt },
        { "energy", { { "AC", mainsOff }, { "BAT0", { { "type", "Battery" }, { "energy_now", "1000" }, { "energy_full", "4000" } } } },
            BatteryReading { 0.25, false } },
        { "charge, on mains", { { "AC", mainsOn }, { "BAT0", { { "type", "Battery" }, { "charge_now", "3000" }, { "charge_full", "4000" } } } },
            BatteryReading { 0.75, true } },
        { "capacity only", { { "BAT1", { { "type", "Battery" }, { "capacity", "40" } } } }, BatteryReading { 0.4, false } },
        { "a full of 0 is skipped", { { "BAT0", { { "type", "Battery" }, { "energy_now", "5" }, { "energy_full", "0" } } },
                                         { "BAT1", { { "type", "Battery" }, { "capacity", "60" } } } },
            BatteryReading { 0.6, false } },
        { "a mouse's battery", { { "hidpp_battery_0", { { "type", "Battery" }, { "scope", "Device" }, { "capacity", "90" } } } },
            std::nullopt },
        { "unreadable numbers", { { "BAT0", { { "type", "Battery" }, { "capacity", "nan" } } } }, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSupplies supplies;
        for (const auto& [name, attributes] : c.supplies)
            supplies.add(name, attributes);
        EXPECT_EQ(SysfsBattery(supplies.path()).battery(), c.reading);
    }
}

// Stands in for the kernel's answer and returns whatever the test last put in its public field.
class FixedBattery final : public BatterySource {
public:
    std::optional<BatteryReading> battery() override { return reading; }
    std::optional<BatteryReading> reading;
};

// Blocks until the answer is there, so a change to the mock is in place before the battery is
// read. An error reply, such as for a service that is not on the bus, gives false.
bool callMock(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.UPower"), path, interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
}

bool setupDisplay(uint type, double energy, double energyFull, bool present)
{
    // The percentage follows from the energies, 100 * 1000 / 4000 = 25, and is 0 when there is no
    // full amount to divide by. D-Bus matches arguments by type: 2u and qint64(0) are not
    // interchangeable with a plain int, which would change the call's signature.
    return callMock(QStringLiteral("/org/freedesktop/UPower"), QStringLiteral("org.freedesktop.DBus.Mock"),
        QStringLiteral("SetupDisplayDevice"),
        { type, 2u, energyFull > 0 ? 100 * energy / energyFull : 0.0, energy, energyFull, 1.0, qint64(0), qint64(0),
            present, QStringLiteral("battery"), 1u });
}

bool setOnBattery(bool onBattery)
{
    // The standard Set call takes its value as a D-Bus variant, hence the wrapping in
    // QDBusVariant.
    return callMock(QStringLiteral("/org/freedesktop/UPower"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Set"),
        { QStringLiteral("org.freedesktop.UPower"), QStringLiteral("OnBattery"), QVariant::fromValue(QDBusVariant(onBattery)) });
}

TEST(UPowerBatteryTest, ReadsTheDisplayDeviceElseTheKernel)
{
    FixedBattery kernel;
    kernel.reading = BatteryReading { 0.5, true };
    // Made before the mock starts and used throughout, so the daemon must be noticed when it
    // appears later. The kernel's 0.5 differs from the levels set below, which shows where an
    // answer came from.
    UPowerBattery battery(QDBusConnection::sessionBus(), kernel);
    // No daemon on the bus: the kernel's answer.
    EXPECT_EQ(battery.battery(), kernel.reading);

    test::DBusMock upower(QStringLiteral("upower"), QStringLiteral("org.freedesktop.UPower"));
    if (!upower.isRunning())
        GTEST_SKIP() << upower.why().toStdString();
    // The daemon answers that there is no battery.
    EXPECT_EQ(battery.battery(), std::nullopt);

    ASSERT_TRUE(setupDisplay(2, 1000, 4000, true));
    ASSERT_TRUE(setOnBattery(true));
    // OnBattery is the opposite of the reading's mains flag: true here gives false there.
    EXPECT_EQ(battery.battery(), (BatteryReading { 0.25, false }));
    ASSERT_TRUE(setOnBattery(false));
    EXPECT_EQ(battery.battery(), (BatteryReading { 0.25, true }));
    ASSERT_TRUE(setupDisplay(2, 0, 0, true)); // no energy figures: the percentage
    // A battery that is present at 0 percent is still a reading of 0.0, unlike the missing battery
    // above.
    EXPECT_EQ(battery.battery(), (BatteryReading { 0.0, true }));
}

}
}
