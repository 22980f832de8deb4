/*
 * Works out the treasure hunt's layout, the pet's movement and the sentences it says, without
 * drawing or keeping state. GardenGeometry derives its positions from the width and numbers the
 * cells row by row from 0 to 35. petPose builds on its standing points, with walk and dig progress
 * supplied by the caller. The text functions turn a patch or the answer to a dig into words, and
 * reveal adds the gesture to play.
 */
#include "pet/panels/hunt_garden.h"

#include "pet/mind/finds.h"
#include "toolkit/timing_curve.h"

#include <QString>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace pemmo {

namespace {

constexpr double hopHeight = 0.18;
constexpr double bobLift = 0.08;
constexpr double faceRise = 0.82;
constexpr std::int64_t dayMs = 86'400'000;
constexpr int mostDays = 7;

// Goes through QString so that letters outside ASCII are lowered too.
std::string lowered(const std::string& text)
{
    return QString::fromStdString(text).toLower().toStdString();
}

}

// For a width of 300 the margin is 18, a cell 44 and the grid's top 48.8. Cell 8 is column 2, row
// 1, so its centre is at x = 18 + 44 * 2.5 = 128 and y = 48.8 + 44 * 1.5 = 114.8.
QPointF GardenGeometry::centreOf(int cell) const
{
    const int column = cell % side;
    const int row = cell / side;
    return { margin() + this->cell() * (column + 0.5), gridTop() + this->cell() * (row + 0.5) };
}

QRectF GardenGeometry::boxOf(int cell) const
{
    const double s = this->cell();
    return { centreOf(cell) - QPointF(s / 2, s / 2), QSizeF(s, s) };
}

QPointF GardenGeometry::homePoint() const
{
    return { width / 2, gridTop() + side * cell() + margin() + 0.2 * cell() };
}

QPointF GardenGeometry::standingPoint(int cell) const
{
    // Any number off the grid, `home` included, stands for home.
    if (cell < 0 || cell >= cellCount)
        return homePoint();
    return centreOf(cell) - QPointF(0, this->cell() / 2);
}

std::optional<int> GardenGeometry::cellAt(QPointF point) const
{
    const double s = cell();
    const double x = (point.x() - margin()) / s;
    const double y = (point.y() - gridTop()) / s;
    // Tested before the casts, which cut towards zero: a column of -0.5 would otherwise count as
    // column 0.
    if (x < 0 || y < 0 || x >= side || y >= side)
        return std::nullopt;
    return static_cast<int>(y) * side + static_cast<int>(x);
}

namespace hunt {

int walkMs(int from, int to)
{
    // Diagonal steps count once: from cell 0 to cell 8 is 2 columns and 1 row, so 2 steps and 2 *
    // 140 + 280 = 560 ms. From home it is 3 steps, 700 ms.
    const int steps = from < 0 ? 3 : std::max(std::abs(from % 6 - to % 6), std::abs(from / 6 - to / 6));
    return steps * stepMs + walkStartMs;
}

PetPose petPose(const GardenGeometry& garden, int fromCell, int cell, std::optional<double> walk, std::optional<double> dig)
{
    const QPointF target = garden.standingPoint(cell);
    const QPointF start = garden.standingPoint(fromCell);
    const double p = walk.value_or(1.0);
    const double k = easeInOutCurve.at(p);
    const QPointF position = start + (target - start) * (cell == fromCell ? 1.0 : k);
    const double s = garden.cell();
    const QPointF d = target - start;
    // The straight distance in cells, rounded, sets the number of hops: 2 cells along a row give
    // 2, while 2 by 2 cells are 2.83 apart and give 3. The floor of 1 below makes a walk to the
    // same cell one hop on the spot.
    const double steps = std::round(std::hypot(d.x(), d.y()) / s);
    // Zero or negative, as y grows downwards and a hop goes up.
    const double hop = walk ? -std::abs(std::sin(k * std::numbers::pi * std::max(steps, 1.0))) * s * hopHeight : 0.0;
    // Six bobs while dig goes from 0 to 1.
    const double bob = dig ? std::abs(std::sin(*dig * std::numbers::pi * 6)) : 0.0;
    const double side = garden.petSide();
    // Puts 82% of the face square above the standing point, so the pet overlaps the spot it stands
    // on.
    return { QPointF(position.x() - side / 2, position.y() - faceRise * side + hop + bob * s * bobLift), hop, bob };
}

std::string greeting(const HuntPatch* patch, std::int64_t digsLeft)
{
    if (!patch)
        return "";
    // Asked before the digs left, so a patch finished with the day's last dig still reads as a
    // success.
    if (patch->done)
        return "All four found. " + patch->name + "'s pet will be pleased.";
    if (digsLeft <= 0)
        return "No digs left today. Back tomorrow.";
    if (patch->dug.empty())
        return patch->name + "'s pet buried four things here. Where to dig?";
    return "Where next?";
}

int daysLeft(std::int64_t untilMs, std::int64_t nowMs)
{
    // A day begun counts as a whole one: 2.1 days left give 3. A time already past comes out zero
    // or negative and is clamped to 0.
    const double days = std::ceil(static_cast<double>(untilMs - nowMs) / dayMs);
    return static_cast<int>(std::clamp(days, 0.0, static_cast<double>(mostDays)));
}

std::string patchLine(const HuntPatch& patch, std::int64_t nowMs)
{
    if (patch.done)
        return "Dug out";
    const int days = daysLeft(patch.until, nowMs);
    const std::string left = days == 1 ? "a day" : std::to_string(days) + " days";
    return std::to_string(patch.found) + " of " + std::to_string(findsPerPatch) + " found · " + left + " left";
}

std::string buriedLine(const std::vector<std::string>& names)
{
    if (names.empty())
        return "";
    std::string joined = names.front();
    for (std::size_t i = 1; i < names.size(); ++i)
        joined += (i + 1 == names.size() ? " and " : ", ") + names[i];
    return "Your pet buried some of its treasures for " + joined + ".";
}

Reveal reveal(const DigResult& result, bool isNew, const std::string& friendName)
{
    Reveal out;
    // An id that isFindId does not accept is handled as no find and falls through to the hints.
    if (const std::optional<std::string> find = result.find(); find && isFindId(*find)) {
        const FindSpec& spec = findById(*find);
        const std::string label = lowered(findLabel(*find));
        const std::string glyph(spec.emoji);
        const bool rare = spec.weight <= 1;
        // Rare comes before new, so a first find that is also rare is reported as "rare".
        out.kind = rare ? "rare" : isNew ? "new" : "again";
        if (rare)
            out.line = "A rare one! " + findWithArticle(label) + " " + glyph + ".";
        else if (isNew)
            out.line = "A new one! " + findWithArticle(label) + " " + glyph + ", into the treasures.";
        else
            out.line = "Another " + label + " " + glyph + ". Still counts.";
        out.gesture = isNew || rare ? EyeGesture::starryEyed : EyeGesture::happy;
    } else if (result.result == "hot") {
        out = { "Ooh! One is right next to here.", EyeGesture::sparkleExcited, result.result };
    } else if (result.result == "warm") {
        out = { "Something's around here somewhere…", EyeGesture::curious, result.result };
    } else {
        out = { "Nothing near here.", EyeGesture::shrug, result.result };
    }
    // Finishing the patch replaces the line and gesture but leaves `kind` as the dig itself set
    // it. The note about the day's digs is then left out, even at 0 digs left.
    if (result.done) {
        out.line = "All four found! " + (friendName.empty() ? std::string("Your friend") : friendName)
            + "'s pet will be pleased.";
        out.gesture = EyeGesture::party;
    } else if (result.digsLeft <= 0) {
        out.line += " That's today's digs.";
    }
    return out;
}

}

}
