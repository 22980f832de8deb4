/*
 * Checks that PEMMO_WEATHER_URL supplies the forecast address when it holds a usable one, and that
 * the built-in address stands in otherwise. A refused value is logged once, in quotes after the
 * variable's name.
 */
#include "pet/services/service_addresses.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

// Sets an environment variable for the life of the guard.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const char* value)
        : m_name(name)
        , m_saved(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentGuard()
    {
        // A null array means the variable was not set at all, which differs from set but empty.
        if (m_saved.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_saved);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard.
    const char* m_name;
    QByteArray m_saved;
};

TEST(ServiceAddresses, ABadAddressFallsBackWithOneLineNamingIt)
{
    // An empty value counts as not set, so it falls back without a log line.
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
        const EnvironmentGuard variable("PEMMO_WEATHER_URL", c.value);
        const test::LogCapture log;
        EXPECT_EQ(ServiceAddresses::fromEnvironment().forecast, QUrl(c.expected)) << c.value;
        EXPECT_EQ(log.countContaining(std::string("PEMMO_WEATHER_URL=\"") + c.value + "\""), c.logged ? 1u : 0u) << c.value;
    }
}

}
}
