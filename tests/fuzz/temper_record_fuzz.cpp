// The stored temper record of a pet, and the temper read from it.
#include "pet/mind/temper.h"
#include "pet/mind/temper_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo;
    const ValueMap record = TemperFile::decodeRecord(std::string_view(reinterpret_cast<const char*>(data), size));
    const Temper temper = Temper::fromMap(record);
    (void)temper.toMap();
    return 0;
}
