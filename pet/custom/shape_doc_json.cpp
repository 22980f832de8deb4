/*
 * Turns documents into JSON text and back. Encoding builds an ordered JSON tree from the document
 * and its shapes, then dumps it; decoding parses the text, reads the tree field by field and
 * checks the size limits before accepting it. Missing or null keys take defaults, while a present
 * value of the wrong kind usually rejects the whole document, so callers never get half a pet.
 * Style, role and flat pupil are the lenient exceptions: an unknown value there is dropped in
 * favour of the default or of none.
 */
#include "pet/custom/shape_doc_json.h"

#include "toolkit/json_read.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace pemmo {

namespace {

using Json = nlohmann::ordered_json;

// Written into each document; docFromJson does not look at it.
constexpr int formatVersion = 1;
constexpr QPointF defaultMouth { 256.0, 300.0 };
constexpr const char* defaultName = "Custom";

// Flat pupils by their stored names, in declaration order.
constexpr std::array<std::string_view, 4> flatPupilNames { "dot", "circle", "cat", "acorn" };

// The enum's value is the index and is not range-checked, so a new FlatPupil needs its name at the
// same position in flatPupilNames.
std::string_view flatPupilName(FlatPupil pupil)
{
    return flatPupilNames[static_cast<std::size_t>(pupil)];
}

std::optional<FlatPupil> flatPupilNamed(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const auto& name = value.get_ref<const std::string&>();
    for (std::size_t i = 0; i < flatPupilNames.size(); ++i) {
        if (flatPupilNames[i] == name)
            return static_cast<FlatPupil>(i);
    }
    return std::nullopt;
}

// One decimal, halves away from zero; a value too large to scale is kept as it is.
double roundedToTenth(double value)
{
    // 2.25 scales to 22.5, rounds to 23 and comes back as 2.3. Near the top of the double range
    // the multiplication gives infinity, which JSON cannot hold, hence the check below.
    const double scaled = std::round(value * 10.0) / 10.0;
    return std::isfinite(scaled) ? scaled : value;
}

Json pointJson(QPointF point, bool rounded)
{
    if (rounded)
        return Json::array({ roundedToTenth(point.x()), roundedToTenth(point.y()) });
    return Json::array({ point.x(), point.y() });
}

// The value under a key; null counts as absent.
const Json* field(const Json& object, const char* key)
{
    // The pointer returned leads into the parsed tree, so it is good only while that tree lives
    // unchanged.
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

// A colour keeps the low 32 bits of its integer, as ARGB.
std::optional<std::uint32_t> colorOf(const Json& value)
{
    const std::optional<std::int64_t> number = jsonread::intOf(value);
    if (!number)
        return std::nullopt;
    // Going through the unsigned 64-bit type gives negative numbers a defined result: -1 becomes
    // 0xFFFFFFFF, and 0x1FF000000 loses its top bit to become 0xFF000000.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(*number) & 0xFFFFFFFFu);
}

std::optional<QPointF> pointOf(const Json& value)
{
    // Elements after the second are ignored: [1, 2, 3] reads as (1, 2).
    if (!value.is_array() || value.size() < 2)
        return std::nullopt;
    const std::optional<double> x = jsonread::doubleOf(value[0]);
    const std::optional<double> y = jsonread::doubleOf(value[1]);
    if (!x || !y)
        return std::nullopt;
    return QPointF(*x, *y);
}

// A point with a default for a missing key or a short array.
std::optional<QPointF> pointOr(const Json& object, const char* key, QPointF fallback)
{
    const Json* value = field(object, key);
    if (!value)
        return fallback;
    // Three outcomes: [5] is short and takes the fallback, while a plain number or an array whose
    // first two elements are not numbers yields nothing, which makes docFromJson reject the
    // document.
    if (!value->is_array())
        return std::nullopt;
    if (value->size() < 2)
        return fallback;
    return pointOf(*value);
}

// An empty result means a value was present but unreadable; a missing key gives the fallback, so
// callers can treat empty as failure.
std::optional<std::uint32_t> colorOr(const Json& object, const char* key, std::uint32_t fallback)
{
    const Json* value = field(object, key);
    if (!value)
        return fallback;
    return colorOf(*value);
}

// Cannot fail, unlike the other readers: a wrong kind or an unknown name gives the fallback, so a
// shape with an unfamiliar role still loads.
template<typename E>
E enumOr(const Json& object, const char* key, E fallback)
{
    const Json* value = field(object, key);
    if (!value || !value->is_string())
        return fallback;
    return enumNamed<E>(value->get_ref<const std::string&>()).value_or(fallback);
}

std::optional<std::vector<CustomShape>> shapesOf(const Json& object)
{
    std::vector<CustomShape> shapes;
    const Json* list = field(object, "shapes");
    // No list means a document without shapes, but a single bad entry further down rejects the
    // entire list.
    if (!list)
        return shapes;
    if (!list->is_array())
        return std::nullopt;
    shapes.reserve(list->size());
    for (const Json& item : *list) {
        std::optional<CustomShape> shape = shapeFromJson(item);
        if (!shape)
            return std::nullopt;
        shapes.push_back(std::move(*shape));
    }
    return shapes;
}

// The document's sizes are within what one may hold: shapes, points, where the
// points lie and how wide the strokes are.
bool withinLimits(const ShapeDoc& doc)
{
    // The limit is inclusive and applies per axis, so a point may lie at 16384 on both.
    const auto near = [](QPointF point) {
        return std::abs(point.x()) <= ShapeDoc::farthest && std::abs(point.y()) <= ShapeDoc::farthest;
    };
    if (doc.shapes.size() > ShapeDoc::mostShapes || !near(doc.eyeLeft) || !near(doc.eyeRight) || (doc.mouth && !near(*doc.mouth)))
        return false;
    std::size_t points = 0;
    for (const CustomShape& shape : doc.shapes) {
        points += shape.points.size();
        // The running total is tested before the coordinates, so an oversized document is turned
        // down without scanning the points of the shape that crosses the limit.
        if (points > ShapeDoc::mostPoints || shape.strokeWidth < 0 || shape.strokeWidth > ShapeDoc::largestCanvas
            || !std::all_of(shape.points.begin(), shape.points.end(), near))
            return false;
    }
    return true;
}

std::optional<ShapeDoc> docFromJson(const Json& json, std::string_view text)
{
    if (!json.is_object())
        return std::nullopt;
    ShapeDoc doc;

    const Json* petId = field(json, "petId");
    if (petId && !petId->is_string())
        return std::nullopt;
    // The derived id depends on the exact text, so even a changed space gives another one.
    // docToJson writes the id out, which fixes it from the next encode on.
    doc.petId = petId ? petId->get<std::string>() : ShapeDoc::legacyPetId(text);

    std::optional<std::vector<CustomShape>> shapes = shapesOf(json);
    // The document still holds its built-in eye positions here, and they serve as the fallbacks.
    const std::optional<QPointF> eyeLeft = pointOr(json, "eyeLeft", doc.eyeLeft);
    const std::optional<QPointF> eyeRight = pointOr(json, "eyeRight", doc.eyeRight);
    if (!shapes || !eyeLeft || !eyeRight)
        return std::nullopt;
    doc.shapes = std::move(*shapes);
    doc.eyeLeft = *eyeLeft;
    doc.eyeRight = *eyeRight;

    // Checked first because pointOr would give a missing mouth the default position. Absent stays
    // absent; an empty array becomes (256, 300).
    if (field(json, "mouth")) {
        doc.mouth = pointOr(json, "mouth", defaultMouth);
        if (!doc.mouth)
            return std::nullopt;
    }

    if (const Json* canvas = field(json, "canvas")) {
        const std::optional<std::int64_t> side = jsonread::intOf(*canvas);
        // Tested while still 64 bits wide, so narrowing to int cannot change the value. The lower
        // bound of 1 also keeps a decoded canvas usable as a divisor when drawing is scaled.
        if (!side || *side < 1 || *side > ShapeDoc::largestCanvas)
            return std::nullopt;
        doc.canvas = static_cast<int>(*side);
    }
    // Has to follow the shapes, eyes and mouth, since it inspects what is already stored in the
    // document.
    if (!withinLimits(doc))
        return std::nullopt;

    const Json* name = field(json, "name");
    if (name && !name->is_string())
        return std::nullopt;
    doc.name = name ? name->get<std::string>() : defaultName;

    if (const Json* pupil = field(json, "flatPupil"))
        doc.flatPupil = flatPupilNamed(*pupil);

    const std::optional<std::uint32_t> eyeColor = colorOr(json, "flatEyeColor", ShapeDoc::defaultFlatEyeColor);
    const std::optional<std::uint32_t> pupilColor = colorOr(json, "flatPupilColor", ShapeDoc::defaultFlatPupilColor);
    if (!eyeColor || !pupilColor)
        return std::nullopt;
    doc.flatEyeColor = *eyeColor;
    doc.flatPupilColor = *pupilColor;
    return doc;
}

}

Json shapeToJson(const CustomShape& shape)
{
    Json points = Json::array();
    for (const QPointF& point : shape.points)
        points.push_back(pointJson(point, true));
    Json json = Json::object();
    json["points"] = std::move(points);
    json["style"] = enumName(shape.style);
    json["role"] = enumName(shape.role);
    json["fill"] = shape.fill;
    // The key is left out when there is no stroke, which reads back as none; the width is written
    // regardless and so survives for an unstroked shape.
    if (shape.stroke)
        json["stroke"] = *shape.stroke;
    json["strokeWidth"] = roundedToTenth(shape.strokeWidth);
    return json;
}

Json docToJson(const ShapeDoc& doc)
{
    // The ordered JSON type keeps insertion order, so the order of these assignments is the order
    // of keys in the text.
    Json json = Json::object();
    json["version"] = formatVersion;
    json["petId"] = doc.petId;
    json["name"] = doc.name;
    json["canvas"] = doc.canvas;
    json["eyeLeft"] = pointJson(doc.eyeLeft, false);
    json["eyeRight"] = pointJson(doc.eyeRight, false);
    if (doc.mouth)
        json["mouth"] = pointJson(*doc.mouth, false);
    // The flat colours are stored only along with a pupil; without one, decoding gives the default
    // colours.
    if (doc.flatPupil) {
        json["flatPupil"] = flatPupilName(*doc.flatPupil);
        json["flatEyeColor"] = doc.flatEyeColor;
        json["flatPupilColor"] = doc.flatPupilColor;
    }
    Json shapes = Json::array();
    for (const CustomShape& shape : doc.shapes)
        shapes.push_back(shapeToJson(shape));
    json["shapes"] = std::move(shapes);
    return json;
}

// Checks kinds of values, not sizes: a negative or huge stroke width passes here and is refused by
// withinLimits when a whole document is decoded. Missing points give a shape with none.
std::optional<CustomShape> shapeFromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    CustomShape shape;
    if (const Json* points = field(json, "points")) {
        if (!points->is_array())
            return std::nullopt;
        shape.points.reserve(points->size());
        for (const Json& item : *points) {
            const std::optional<QPointF> point = pointOf(item);
            if (!point)
                return std::nullopt;
            shape.points.push_back(*point);
        }
    }
    shape.style = enumOr(json, "style", ShapeStyle::smooth);
    shape.role = enumOr(json, "role", ShapeRole::accent);

    const std::optional<std::uint32_t> fill = colorOr(json, "fill", shape.fill);
    if (!fill)
        return std::nullopt;
    shape.fill = *fill;
    if (const Json* stroke = field(json, "stroke")) {
        shape.stroke = colorOf(*stroke);
        if (!shape.stroke)
            return std::nullopt;
    }
    if (const Json* width = field(json, "strokeWidth")) {
        const std::optional<double> number = jsonread::doubleOf(*width);
        if (!number)
            return std::nullopt;
        shape.strokeWidth = *number;
    }
    return shape;
}

std::string ShapeDoc::encode() const
{
    // Invalid UTF-8 in a name or id is replaced rather than failing the whole text.
    return docToJson(*this).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<ShapeDoc> ShapeDoc::decode(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const Result<Json> json = jsonread::parse(text, { .maxBytes = largestText });
    if (!json)
        return std::nullopt;
    // Exceptions from the JSON library become an unreadable document; others, such as running out
    // of memory, still reach the caller.
    try {
        return docFromJson(*json, text);
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

}
