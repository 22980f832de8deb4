#pragma once

#include "pet/rig/procedural/themed_geometry.h"

#include <QPainterPath>
#include <QRectF>

#include <bitset>
#include <span>
#include <string_view>

namespace pemmo {

// The little ghost: body, hands and hem are separate pieces whose points move with the
// hands and the hem, then merge into one outline, so a moved hand shows no seam.
struct BooGeometry {
    // The pieces by position: "body", "leftHand", "rightHand", "hem".
    enum class Piece { body, leftHand, rightHand, hem };
    static constexpr std::size_t pieceCount = 4;
    using Pieces = std::bitset<pieceCount>;
    [[nodiscard]] static Pieces allPieces() { return Pieces().set(); }
    [[nodiscard]] static std::string_view pieceName(Piece piece);

    // What moves this frame: the two arm channels and the hem's sideways sway.
    struct Motion {
        double left = 0.0;
        double right = 0.0;
        double hem = 0.0;

        bool operator==(const Motion&) const = default;
    };
    // The hem's sway for the tail channel at `time` seconds: the tail's swing plus a drift.
    [[nodiscard]] static double hemSway(double tail, double time);
    // Radians each hand is turned about its pivot; positive turns clockwise on screen.
    [[nodiscard]] static double leftHandAngle(double armLeft);
    [[nodiscard]] static double rightHandAngle(double armRight);
    static constexpr QPointF leftPivot { 52, 138 };
    static constexpr QPointF rightPivot { 225, 129 };

    // How a point moves, by its group letter ('D', 'L', 'R', 'H'); other letters keep it.
    [[nodiscard]] static QPointF point(char group, QPointF at, const Motion& motion);

    // Reads grouped commands ("D M 52 138", "A C 1 2 3 4 5 6", "H Z") into a path, each
    // point moved by its group's rule. Malformed commands add nothing.
    [[nodiscard]] static QPainterPath path(std::span<const std::string_view> commands, const Motion& motion);
    // The union of the visible pieces, in order, their curves cut into short straight runs.
    [[nodiscard]] static QPainterPath assembled(const Motion& motion, Pieces visible = allPieces());
    // The fold shadows: the hem's folds, and the folds by the hands kept to a band along
    // the rim.
    [[nodiscard]] static QPainterPath shadow(const Motion& motion);
    // The same for the whole outline already assembled for `motion`.
    [[nodiscard]] static QPainterPath shadow(const Motion& motion, const QPainterPath& whole);
    // The whole drawing, on the ghost's 290 x 290 grid.
    static void paint(Canvas& canvas, Pieces visible, const Motion& motion);

    static constexpr double box = 290;
};

struct BooBody {
    [[nodiscard]] static ChannelSet channels();
    static void draw(const PartContext& context, const QRectF& rect, const TextureSpec& texture);
};
using BooBodyPart = themed::FittedPart<BooBody>;

}
