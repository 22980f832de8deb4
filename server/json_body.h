#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace pemmo::server {

using Json = nlohmann::ordered_json;

// The deepest a body may nest: the store's values sit seven levels down in a commit;
// error reports carry small maps of their own.
inline constexpr int maxBodyDepth = 32;
// The largest JSON body any route takes (a document of 1 MiB and its envelope).
inline constexpr std::size_t maxJsonBodyBytes = 2 * 1024 * 1024;

// The one reader of every JSON body the server takes: it refuses texts larger than
// `maxBytes` or nested deeper than `maxBodyDepth`, and builds the value without
// recursion, so no body can exhaust a thread's stack. Nothing when it refuses.
[[nodiscard]] std::optional<Json> readJsonBody(std::string_view body, std::size_t maxBytes = maxJsonBodyBytes);

}
