// Custom shape documents as stored.
#include "pet/custom/shape_doc.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Decodes the input as a shape document and, if that succeeds, works out its bounds and requires
// its encoding to decode again, without comparing the two documents.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo;
    const std::optional<ShapeDoc> doc = ShapeDoc::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (doc) {
        (void)doc->bounds();
        fuzz::require(ShapeDoc::decode(doc->encode()).has_value(), "an encoded document reads back");
    }
    return 0;
}
