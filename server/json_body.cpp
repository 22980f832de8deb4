/*
 * Applies the shared nesting limit to the parser and turns its failures into an empty optional.
 */
#include "server/json_body.h"

#include "toolkit/json_read.h"

namespace pemmo::server {

std::optional<Json> readJsonBody(std::string_view body, std::size_t maxBytes)
{
    auto parsed = jsonread::parse(body, { maxBytes, maxBodyDepth });
    if (!parsed)
        return std::nullopt;
    return std::move(*parsed);
}

}
