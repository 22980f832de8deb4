#pragma once

#include "pet/cloud/hunt.h"
#include "pet/core/eye_gesture.h"

#include <QPointF>
#include <QRectF>

#include <optional>
#include <string>
#include <vector>

namespace pemmo {

// Where things are in the treasure hunt's garden of 6 x 6 cells, for its width.
struct GardenGeometry {
    static constexpr int side = 6;
    static constexpr int cellCount = side * side;
    // The pet at no cell: home, below the grid.
    static constexpr int home = -1;

    double width = 0.0;

    [[nodiscard]] double margin() const { return 0.06 * width; }
    [[nodiscard]] double cell() const { return (width - 2 * margin()) / side; }
    [[nodiscard]] double gridTop() const { return margin() + 0.7 * cell(); }
    [[nodiscard]] double height() const { return gridTop() + side * cell() + margin() + 0.9 * cell(); }
    [[nodiscard]] QPointF centreOf(int cell) const;
    [[nodiscard]] QRectF boxOf(int cell) const;
    [[nodiscard]] QPointF homePoint() const;
    // Where the pet stands to dig a cell (its centre, half a cell up), or home.
    [[nodiscard]] QPointF standingPoint(int cell) const;
    // The cell under a point of the garden, or none.
    [[nodiscard]] std::optional<int> cellAt(QPointF point) const;
    // The side of the pet's face square.
    [[nodiscard]] double petSide() const { return 1.5 * cell(); }
};

// The hunt's words and timings, apart from how it looks.
namespace hunt {

inline constexpr int digMs = 1100;
inline constexpr int popMs = 900;
inline constexpr int confettiMs = 2200;
inline constexpr int stepMs = 140;
inline constexpr int walkStartMs = 280;
inline constexpr int findsPerPatch = 4;
inline constexpr int digsPerDay = 4;

// How long the pet walks from one cell (or home) to another, ms: 140 a step, the larger
// of the column and row steps, 3 steps from home, plus 280.
[[nodiscard]] int walkMs(int from, int to);
// Where the pet is drawn while walking: the walk's progress p (0..1) eased in and out,
// hopping once per cell; the top-left of its face square.
struct PetPose {
    QPointF topLeft;
    double hop = 0.0;
    double bob = 0.0; // 0..1 while digging
};
[[nodiscard]] PetPose petPose(const GardenGeometry& garden, int fromCell, int cell, std::optional<double> walk,
    std::optional<double> dig);

// The greeting under the garden, from the patch on show and the digs left.
[[nodiscard]] std::string greeting(const HuntPatch* patch, std::int64_t digsLeft);
// Under the patch's name: "Dug out", or "2 of 4 found · 3 days left".
[[nodiscard]] std::string patchLine(const HuntPatch& patch, std::int64_t nowMs);
// Days left, 0 to 7, of a patch open until then.
[[nodiscard]] int daysLeft(std::int64_t untilMs, std::int64_t nowMs);
// "Your pet buried some of its treasures for Ana, Bo and Cy."; "" for nobody.
[[nodiscard]] std::string buriedLine(const std::vector<std::string>& names);
// What the pet says, and what it plays, when a dig answers.
struct Reveal {
    std::string line;
    EyeGesture gesture = EyeGesture::shrug;
    // "rare", "new", "again", or the hint itself, for the statistics.
    std::string kind;
};
[[nodiscard]] Reveal reveal(const DigResult& result, bool isNew, const std::string& friendName);

}

}
