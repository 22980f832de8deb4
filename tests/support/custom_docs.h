#pragma once

#include "pet/custom/custom_store.h"
#include "pet/custom/doc_store.h"
#include "pet/custom/shape_doc.h"
#include "toolkit/prefs_store.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace pemmo::test {

// The custom store starts over for the life of the guard, and again after it.
class FreshCustomStore {
public:
    FreshCustomStore() { CustomStore::resetForTests(); }
    ~FreshCustomStore() { CustomStore::resetForTests(); }
    FreshCustomStore(const FreshCustomStore&) = delete;
    FreshCustomStore& operator=(const FreshCustomStore&) = delete;
};

// A custom pet's small shape document named `name`, whose pet id is "id-" and the name.
inline ShapeDoc customDoc(const std::string& name)
{
    CustomShape shape;
    shape.points = { { 1.0, 2.0 }, { 30.0, 4.0 }, { 5.0, 60.0 } };
    return ShapeDoc::make(512, { 200.0, 230.0 }, { 312.0, 230.0 }, std::nullopt, name, { shape },
        ShapeDoc::defaultFlatEyeColor, std::nullopt, ShapeDoc::defaultFlatPupilColor, "id-" + name);
}

// A larger than usual custom pet on the default canvas: body, head, two arms, two legs,
// two ears and a tail, each a smooth outlined ring of points.
inline ShapeDoc busyCustomDoc()
{
    const auto ring = [](ShapeRole role, QPointF centre, double rx, double ry, int count, std::uint32_t fill) {
        CustomShape shape;
        shape.role = role;
        shape.fill = fill;
        shape.stroke = 0xFF202020;
        shape.strokeWidth = 6;
        for (int i = 0; i < count; ++i) {
            const double a = 2 * std::numbers::pi * i / count;
            shape.points.emplace_back(centre.x() + rx * std::cos(a), centre.y() + ry * std::sin(a));
        }
        return shape;
    };
    ShapeDoc doc;
    doc.petId = "busy";
    doc.shapes = {
        ring(ShapeRole::tail, { 400, 360 }, 60, 20, 16, 0xFFE0A060),
        ring(ShapeRole::body, { 256, 330 }, 130, 110, 40, 0xFFF0C080),
        ring(ShapeRole::head, { 256, 220 }, 120, 100, 40, 0xFFF0C080),
        ring(ShapeRole::ear, { 170, 120 }, 30, 50, 16, 0xFFE0A060),
        ring(ShapeRole::ear, { 342, 120 }, 30, 50, 16, 0xFFE0A060),
        ring(ShapeRole::arm, { 120, 330 }, 40, 20, 16, 0xFFE0A060),
        ring(ShapeRole::arm, { 392, 330 }, 40, 20, 16, 0xFFE0A060),
        ring(ShapeRole::leg, { 200, 440 }, 30, 40, 16, 0xFFE0A060),
        ring(ShapeRole::leg, { 312, 440 }, 30, 40, 16, 0xFFE0A060),
    };
    return doc;
}

// The heaviest documents the store reads: 256 shapes of 64 points, or one star of
// 16,384 points, on the largest canvas, with outlines as wide as it.
inline ShapeDoc heaviestCustomDoc(bool star)
{
    constexpr int canvas = ShapeDoc::largestCanvas;
    constexpr QPointF middle(canvas / 2.0, canvas / 2.0);
    const auto ring = [](QPointF centre, double rx, double ry, std::size_t count) {
        CustomShape shape;
        shape.stroke = 0xFF202020;
        shape.strokeWidth = canvas;
        for (std::size_t i = 0; i < count; ++i) {
            const double a = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count);
            shape.points.emplace_back(centre.x() + rx * std::cos(a), centre.y() + ry * std::sin(a));
        }
        return shape;
    };
    std::vector<CustomShape> shapes;
    if (star) {
        shapes.push_back(ring(middle, canvas * 0.4, canvas * 0.4, ShapeDoc::mostPoints));
        shapes[0].role = ShapeRole::body;
        for (std::size_t i = 1; i < shapes[0].points.size(); i += 2)
            shapes[0].points[i] = (shapes[0].points[i] + middle) / 2;
    } else {
        constexpr std::size_t across = 16;
        for (std::size_t i = 0; i < ShapeDoc::mostShapes; ++i) {
            const QPointF centre(canvas * (0.2 + 0.04 * static_cast<double>(i % across)),
                canvas * (0.2 + 0.04 * static_cast<double>(i / across)));
            shapes.push_back(ring(centre, canvas * 0.3, canvas * 0.25, ShapeDoc::mostPoints / ShapeDoc::mostShapes));
            shapes.back().role = static_cast<ShapeRole>(i % EnumNaming<ShapeRole>::names.size());
            shapes.back().fill = 0xFF000000u + static_cast<std::uint32_t>(i) * 0x010203u;
        }
    }
    return ShapeDoc::make(canvas, { canvas * 0.4, canvas * 0.45 }, { canvas * 0.6, canvas * 0.45 }, std::nullopt,
        star ? "star" : "grid", std::move(shapes), ShapeDoc::defaultFlatEyeColor, std::nullopt,
        ShapeDoc::defaultFlatPupilColor, star ? "heavy-star" : "heavy-grid");
}

// One outline scribbled through the most points a document may hold, strewn at random
// over a square just under four canvases large, filled and stroked: within every limit the
// store reads by, and a swinging arm, so that it is drawn anew every frame.
inline ShapeDoc scribbleCustomDoc()
{
    constexpr int canvas = ShapeDoc::defaultCanvas;
    constexpr double side = 1.99 * canvas;
    constexpr double from = (canvas - side) / 2;
    CustomShape shape;
    shape.role = ShapeRole::arm;
    shape.style = ShapeStyle::smooth;
    shape.fill = 0xFF3080C0;
    shape.stroke = 0xFF202020;
    shape.strokeWidth = 16;
    // A fixed linear congruential sequence (Numerical Recipes' constants), the same every run.
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / double(1u << 24);
    };
    for (std::size_t i = 0; i < ShapeDoc::mostPoints; ++i) {
        const double x = from + side * next();
        shape.points.emplace_back(x, from + side * next());
    }
    return ShapeDoc::make(canvas, { 200.0, 230.0 }, { 312.0, 230.0 }, std::nullopt, "scribble", { shape },
        ShapeDoc::defaultFlatEyeColor, std::nullopt, ShapeDoc::defaultFlatPupilColor, "scribble");
}

// Puts the documents in the preferences store with document `open` open, as the editor
// leaves them; the custom store reads them from there.
[[nodiscard]] inline bool storeCustomDocs(PrefsStore& prefs, const std::vector<ShapeDoc>& docs, std::int64_t open = 0)
{
    std::vector<std::string> texts;
    for (const ShapeDoc& doc : docs)
        texts.push_back(doc.encode());
    return prefs.put(DocStore::docsKey, PrefValue(std::move(texts))) && prefs.put(DocStore::openKey, PrefValue(open));
}

}
