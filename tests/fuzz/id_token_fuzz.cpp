// An ID token and the provider's key set as the server takes them: the token, a newline,
// then the keys' JSON. Neither may crash the check, and nothing unsigned is taken.
#include "server/id_token.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo::server;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    const std::string_view token = input.substr(0, newline);
    const auto keys = newline == std::string_view::npos ? std::nullopt : readJsonBody(input.substr(newline + 1));
    const Json keySet = keys.value_or(Json::object());
    (void)keyIdOf(token);
    const auto claims = checkIdToken(token, keySet, { "https://id.example", "pemmo", "n", 1'800'000'000 });
    pemmo::fuzz::require(!claims || keySet.contains("keys"), "a token is taken only with keys to check it by");
    return 0;
}
