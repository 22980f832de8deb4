// The settings' stored form, as the host's key-value store hands it over the channel.
// Whatever is stored, the record read from it lies within every setting's span.
#include "pet/settings/eye_config.h"
#include "tests/fuzz/fuzz_check.h"
#include "toolkit/codec.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Settings out of range are said in a log line; thousands a second would only slow the run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) { });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo;
    const Result<Value> stored = codec::decode(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!stored || !stored->isMap())
        return 0;
    constexpr std::int64_t nowMs = 1'800'000'000'000;
    const EyeConfig read = EyeConfig::fromPrefs(*stored->asMap(), nowMs);
    for (const auto& [key, value] : read.toPrefs())
        fuzz::require(EyeConfig::takes(key, value), "a setting read from the store is out of its span");
    (void)EyeConfig::normalise(*stored->asMap(), nowMs);
    return 0;
}
