// A request body as pemmo-server reads it: the one size- and depth-limited reader, then
// the store's fields made safe to keep. Neither may crash, and what is kept reads back.
#include "server/documents.h"
#include "server/json_body.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo::server;
    const auto body = readJsonBody(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!body || !body->is_object())
        return 0;
    const auto found = body->find("fields");
    if (found == body->end())
        return 0;
    std::string error;
    const auto fields = cleanFields(*found, error);
    if (!fields)
        return 0;
    const auto again = readJsonBody(fields->dump());
    pemmo::fuzz::require(again && *again == *fields, "kept fields read back as they were");
    return 0;
}
