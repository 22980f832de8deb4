// The settings' stored form, as the host's key-value store hands it over the channel.
#include "pet/settings/eye_config.h"
#include "toolkit/codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo;
    const Result<Value> stored = codec::decode(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!stored || !stored->isMap())
        return 0;
    constexpr std::int64_t nowMs = 1'800'000'000'000;
    (void)EyeConfig::fromPrefs(*stored->asMap(), nowMs);
    (void)EyeConfig::normalise(*stored->asMap(), nowMs);
    return 0;
}
