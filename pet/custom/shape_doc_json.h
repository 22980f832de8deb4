#pragma once

#include "pet/custom/shape_doc.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace pemmo {

// The stored form of a shape: points and stroke width rounded to one decimal.
[[nodiscard]] nlohmann::ordered_json shapeToJson(const CustomShape& shape);
// The stored form of a document, keys in their fixed order; eyes and mouth unrounded.
[[nodiscard]] nlohmann::ordered_json docToJson(const ShapeDoc& doc);
// One shape object; nothing when a present key holds the wrong kind of value.
[[nodiscard]] std::optional<CustomShape> shapeFromJson(const nlohmann::ordered_json& json);

}
