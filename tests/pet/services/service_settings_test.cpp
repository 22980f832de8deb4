/*
 * Checks how service settings are read, combined and written back. Environment variables win over
 * the lines of a settings file, and built-in values, where there are any, come last;
 * ServiceAddresses, CloudEndpoints and productLink each take their part from the same
 * ServiceSettings. Writing is tested for what it must leave alone: the user's own lines, a file
 * that already agrees, and paths that hold no ordinary settings file. Files live in temporary
 * folders and variables are set through scoped guards, so the tests do not affect each other.
 */
#include "pet/services/cloud/cloud_endpoints.h"
#include "pet/services/service_addresses.h"
#include "pet/services/service_settings.h"

#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace pemmo {
namespace {

using test::ScopedEnv;

// A failed open ends only this helper, though it still marks the test as failed. The file is
// closed on return, so its text is there for the next reader.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ServiceSettings, ABadAddressFallsBackWithOneLineNamingIt)
{
    const struct {
        const char* value;
        const char* expected;
        bool logged;
    } cases[] = {
        { "http://127.0.0.1:8080/api", "http://127.0.0.1:8080/api", false },
        { "", "https://api.open-meteo.com", false },
        { "ftp://example.org", "https://api.open-meteo.com", true },
        { "not a url at all", "https://api.open-meteo.com", true },
        { "https://", "https://api.open-meteo.com", true },
    };
    for (const auto& c : cases) {
        const ScopedEnv variable("PEMMO_WEATHER_URL", c.value);
        const test::LogCapture log;
        // The empty path brings in no file, leaving just the variable and the built-in address.
        EXPECT_EQ(ServiceAddresses::configured(ServiceSettings::read({})).forecast, QUrl(c.expected)) << c.value;
        EXPECT_EQ(log.countContaining(std::string("PEMMO_WEATHER_URL=\"") + c.value + "\""), c.logged ? 1u : 0u) << c.value;
    }
}

TEST(ServiceSettings, TheFileNamesTheServicesAndTheEnvironmentOverridesIt)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath("services.conf");
    // Covers a comment line, a section heading, a leading blank, no blanks around the equals sign
    // and a remark after a value. The store is found although it stands under [cloud].
    writeFile(path, "# my cloud\n[cloud]\nidentity = https://id.example.org\n store=https://store.example.org/base   # mine\n"
                    "provider = Example Login\nweb = not an address\n");
    // These guards keep values from the surrounding shell from winning over the file.
    const ScopedEnv store("PEMMO_STORE_URL", {});
    const ScopedEnv provider("PEMMO_IDENTITY_NAME", {});
    const ScopedEnv web("PEMMO_WEB_URL", {});
    const ScopedEnv backend("PEMMO_BACKEND_URL", {});
    {
        // Overrides the identity line of the file. The block ends this guard before the same
        // variable is guarded again below.
        const ScopedEnv identity("PEMMO_IDENTITY_URL", "http://127.0.0.1:8787");
        const ServiceSettings settings = ServiceSettings::read(path);
        const CloudEndpoints cloud = CloudEndpoints::configured(settings);
        EXPECT_EQ(cloud.identity, QUrl("http://127.0.0.1:8787"));
        EXPECT_EQ(cloud.store, QUrl("https://store.example.org/base"));
        EXPECT_EQ(cloud.providerName, "Example Login");
        // The file does not name a project, so this is the default.
        EXPECT_EQ(cloud.projectId, "pemmo");
        EXPECT_TRUE(cloud.backend.isEmpty());
        EXPECT_TRUE(cloud.isSet());
        // The file's web line is no address, and it gives an empty link.
        EXPECT_TRUE(productLink(settings).isEmpty());
    }
    // Nothing set anywhere: no cloud, no backend, no product page.
    const ScopedEnv identity("PEMMO_IDENTITY_URL", {});
    const ServiceSettings none = ServiceSettings::read(dir.filePath("missing.conf"));
    EXPECT_FALSE(CloudEndpoints::configured(none).isSet());
    EXPECT_TRUE(CloudEndpoints::configured(none).identity.isEmpty());
    EXPECT_TRUE(ServiceAddresses::configured(none).backend.isEmpty());
    EXPECT_TRUE(productLink(none).isEmpty());
}

TEST(ServiceSettings, WritingKeepsTheUsersLinesAndTouchesNothingWhenTheFileAgrees)
{
    const QTemporaryDir dir;
    // The config folder does not exist yet, so writing has to make it as well.
    const QString path = dir.filePath("config/services.conf");
    CloudEndpoints used = CloudEndpoints::builtIn();
    used.identity = QUrl("http://127.0.0.1:8787");
    used.store = QUrl("http://127.0.0.1:8787");
    used.backend = QUrl("http://127.0.0.1:8788");
    used.providerName = "Example Login";
    // A file that is not there yet is made, the user's alone; built-in names stay out.
    ASSERT_TRUE(used.writeTo(path));
    EXPECT_EQ(readFile(path), "identity = http://127.0.0.1:8787\nprovider = Example Login\nstore = http://127.0.0.1:8787\n"
                              "backend = http://127.0.0.1:8788\n");
    // Masks out the owner's bits; what remains for group and others must be nothing.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFile::Permissions());

    // The identity line is replaced where it stands, the three missing keys are added at the end,
    // and the comment and the weather line stay.
    writeFile(path, "# where my pets go\nweather = https://weather.example.org\nidentity=https://old.example.org\n");
    ASSERT_TRUE(used.writeTo(path));
    EXPECT_EQ(readFile(path), "# where my pets go\nweather = https://weather.example.org\nidentity = http://127.0.0.1:8787\n"
                              "provider = Example Login\nstore = http://127.0.0.1:8787\nbackend = http://127.0.0.1:8788\n");

    // The same four values in another order and spacing, without a final newline. Agreement is
    // judged by value, so not a byte may change.
    const QByteArray mine = "identity=http://127.0.0.1:8787 \nstore = http://127.0.0.1:8787\nprovider = Example Login\n"
                            "backend=http://127.0.0.1:8788";
    writeFile(path, mine);
    ASSERT_TRUE(used.writeTo(path));
    EXPECT_EQ(readFile(path), mine);
}

TEST(ServiceSettings, WhatIsNoSettingsFileIsNeitherReadNorWrittenOver)
{
    const QTemporaryDir dir;
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> make;
    };
    // Opening a pipe that has no writer blocks, and /dev/zero has no end, so a reader that simply
    // opened the path and read to the end would hang here.
    const Case cases[] = {
        { "a pipe", [](const QString& path) { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; } },
        { "a link to an endless device", [](const QString& path) { return QFile::link("/dev/zero", path); } },
        { "a folder", [](const QString& path) { return QDir().mkpath(path); } },
        { "a file larger than settings are",
            [](const QString& path) {
                QFile file(path);
                // The first line is a valid setting of 38 bytes, and 65,536 more follow, 65,574 in
                // all. Reading only the beginning would find the address and fail the test.
                return file.open(QIODevice::WriteOnly) && file.write("weather = https://weather.example.org\n" + QByteArray(64 * 1024, '#'));
            } },
    };
    const ScopedEnv weather("PEMMO_WEATHER_URL", {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".conf");
        ASSERT_TRUE(c.make(path));
        const QFileInfo before(path);
        {
            const test::LogCapture log;
            EXPECT_TRUE(ServiceSettings::read(path).text(servicekey::weather).isEmpty());
            EXPECT_TRUE(ServiceSettings::read(path).text(servicekey::weather).isEmpty());
            // Two reads of the same path give one log line between them. The capture ends before
            // the write, so it does not count what that logs.
            EXPECT_EQ(log.countContaining(QFile::encodeName(path).toStdString()), 1u);
        }
        EXPECT_FALSE(ServiceSettings::write(path, { { servicekey::weather, "https://mine.example.org" } }));
        const QFileInfo after(path);
        // A link must still be a link: writing may neither follow it nor put a plain file in its
        // place.
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(after.size(), before.size());
    }
}

}
}
