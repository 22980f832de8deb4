// The store's access rules over any path, caller and fields: no crash, and nobody but
// the owner ever reads or writes into a user's tree apart from creating an inbox note.
#include "server/access_rules.h"
#include "server/documents.h"
#include "server/json_body.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo::server;
    // "<access digit><caller>\n<path>\n<fields as JSON>"
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto firstLine = text.find('\n');
    const auto secondLine = firstLine == std::string::npos ? firstLine : text.find('\n', firstLine + 1);
    if (secondLine == std::string::npos || firstLine == 0)
        return 0;
    const auto access = static_cast<Access>(static_cast<unsigned char>(text[0]) % 5);
    const std::string caller = text.substr(1, firstLine - 1);
    const auto path = parseDocumentPath(text.substr(firstLine + 1, secondLine - firstLine - 1));
    const auto body = readJsonBody(text.substr(secondLine + 1));
    if (!path || !body)
        return 0;
    std::string error;
    const auto fields = cleanFields(*body, error);
    if (!fields)
        return 0;
    const nlohmann::ordered_json none = nlohmann::ordered_json::object();
    const AccessRequest request { caller, access, *path, *fields, none, [](const std::string&) { return false; } };
    const bool allowed = isAllowed(request);
    const auto& segments = path->segments;
    if (allowed && segments.size() >= 2 && segments[0] == "users" && segments[1] != caller)
        pemmo::fuzz::require(access == Access::create && segments.size() == 4 && segments[2] == "inbox",
            "only an inbox note goes into another user's tree");
    return 0;
}
