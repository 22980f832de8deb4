#pragma once

#include "toolkit/json_read.h"
#include "toolkit/value.h"

namespace pemmo {

// A JSON value as a channel value: numbers that fit stay integers, a non-finite or
// unrepresentable one and null read as null.
[[nodiscard]] Value valueFromJson(const jsonread::Json& json);
// A channel value as JSON: a non-finite number, bytes and float arrays become null.
[[nodiscard]] jsonread::Json jsonFromValue(const Value& value);

}
