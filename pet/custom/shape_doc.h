#pragma once

#include "pet/style/eye_style_specs.h"
#include "toolkit/enum_names.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

// How an outline is traced: straight edges, or a closed curve through the points.
enum class ShapeStyle : std::uint8_t { polygon, smooth };
// What an outline is; the rig swings some roles.
enum class ShapeRole : std::uint8_t { body, head, arm, leg, ear, wing, tail, horn, cheek, accent };

template<>
struct EnumNaming<ShapeStyle> {
    static constexpr std::string_view typeName = "ShapeStyle";
    static constexpr std::array<std::string_view, 2> names { "polygon", "smooth" };
};

template<>
struct EnumNaming<ShapeRole> {
    static constexpr std::string_view typeName = "ShapeRole";
    static constexpr std::array<std::string_view, 10> names { "body", "head", "arm", "leg", "ear", "wing",
        "tail", "horn", "cheek", "accent" };
};

// One filled outline of a custom pet, in canvas units (origin top-left, y downwards).
struct CustomShape {
    std::vector<QPointF> points;
    ShapeStyle style = ShapeStyle::smooth;
    ShapeRole role = ShapeRole::accent;
    std::uint32_t fill = 0xFFFFFFFF;
    // No outline when absent.
    std::optional<std::uint32_t> stroke;
    double strokeWidth = 8.0;

    bool operator==(const CustomShape&) const = default;

    [[nodiscard]] CustomShape copy() const { return *this; }
    // Adds the offset to every point.
    void move(QPointF offset);
    // Turns every point by the angle about the pivot, by default about the centre.
    void rotate(double radians, std::optional<QPointF> pivot = std::nullopt);
    // The mean of the points; the origin for none.
    [[nodiscard]] QPointF centre() const;
    // The smallest rectangle holding every point; the zero rectangle for none.
    [[nodiscard]] QRectF bounds() const;
};

// One custom pet: its outlines (painted first to last), where its eyes and mouth
// sit, its name, an optional flat-eye look and its stable id. A value: nothing
// changes a stored document in place.
struct ShapeDoc {
    static constexpr std::uint32_t defaultFlatEyeColor = 0xFFFFFFFF;
    static constexpr std::uint32_t defaultFlatPupilColor = 0xFF1B1B1F;
    static constexpr int defaultCanvas = 512;
    // What a document may hold: well past what anyone draws by hand, small enough
    // that reading and drawing one stays quick. A stored document beyond them is
    // unreadable.
    static constexpr int largestCanvas = 4096;
    static constexpr std::size_t mostShapes = 256;
    static constexpr std::size_t mostPoints = 16'384; // over all its shapes
    // Points, eyes and the mouth lie within this distance of the origin on each axis.
    static constexpr double farthest = 4.0 * largestCanvas;
    static constexpr std::size_t largestText = 1024 * 1024;

    std::vector<CustomShape> shapes;
    QPointF eyeLeft { 200.0, 230.0 };
    QPointF eyeRight { 312.0, 230.0 };
    // Kept through every round trip and moved by the rig's bob; nothing draws at it.
    std::optional<QPointF> mouth;
    std::optional<FlatPupil> flatPupil;
    std::uint32_t flatEyeColor = defaultFlatEyeColor;
    std::uint32_t flatPupilColor = defaultFlatPupilColor;
    int canvas = defaultCanvas;
    std::string petId;
    std::string name;

    bool operator==(const ShapeDoc&) const = default;

    // A new document; without a pet id it gets a fresh one.
    [[nodiscard]] static ShapeDoc make(int canvas, QPointF eyeLeft, QPointF eyeRight, std::optional<QPointF> mouth,
        std::string name, std::vector<CustomShape> shapes, std::uint32_t flatEyeColor = defaultFlatEyeColor,
        std::optional<FlatPupil> flatPupil = std::nullopt, std::uint32_t flatPupilColor = defaultFlatPupilColor,
        std::optional<std::string> petId = std::nullopt);

    // Microseconds since 1970, a hyphen and a random number below 0x7FFFFFFF.
    [[nodiscard]] static std::string newPetId();
    // The id of a stored text without one: "legacy-" and a 31-multiplier hash of its
    // UTF-16 code units, so the same text always gets the same id.
    [[nodiscard]] static std::string legacyPetId(std::string_view text);

    // The union of every shape's bounds; the zero rectangle for none.
    [[nodiscard]] QRectF bounds() const;

    // The stored JSON text (format version 1).
    [[nodiscard]] std::string encode() const;
    // A document from its JSON text; nothing for an empty or unreadable text.
    [[nodiscard]] static std::optional<ShapeDoc> decode(std::string_view text);
};

// The union of two rectangles, counting zero-sized ones as the points they are.
[[nodiscard]] QRectF unitedBounds(const QRectF& a, const QRectF& b);

}
