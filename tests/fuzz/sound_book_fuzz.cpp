// The sound index and recipes: two texts, split at the first zero byte.
#include "pet/sound/sound_book.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(text.find('\0'), text.size());
    const std::string_view index = text.substr(0, split);
    const std::string_view recipes = split < text.size() ? text.substr(split + 1) : std::string_view();
    (void)SoundBook::parse(index, recipes);
    return 0;
}
