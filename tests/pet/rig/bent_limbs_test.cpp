#include "tests/pet/rig/style_pictures.h"

#include "pet/core/channel.h"
#include "pet/rig/texture_parts.h"
#include "toolkit/inked_bounds.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace pemmo {
namespace {

using look::StylePicturesTest;

constexpr int side = 720;
constexpr double scale = 0.22;
// The arm channel's value in the wave pose: the furthest a limb is raised on the contact sheet.
constexpr double waved = 2.3;
// A pixel is the line's when no channel strays further than this from the line's colour.
constexpr int lineColour = 56;
// Pixels from an edge pixel within which its line lies.
constexpr int lineReach = 2;

// One piece of a painted style alone, turned by `angle` about its hinge (bent along its
// axis where it has one): its drawing, and the area the rig says it may cover.
struct PieceDrawing {
    QImage image;
    QRectF area;
};

PieceDrawing paintPiece(EyeStyle style, TexturePart piece, double angle)
{
    piece.sway = 0;
    piece.channel = static_cast<int>(indexOf(Channel::armLeft));
    piece.gain = 1;
    const EyeStyleSpec& spec = styleSpec(style);
    EyeDrive drive;
    drive.reset(0.0);
    drive.pose.set(Channel::armLeft, angle);
    const Rig rig({ { PartKind::pieces, std::make_shared<TexturePartsPart>(*spec.texture, std::vector { piece }) } });
    const EyeSceneParams params { .config = EyeConfig {}.withStyle(style), .drive = drive, .scale = scale };
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    RigLook look;
    {
        Canvas canvas(painter);
        rig.paint(canvas, QSizeF(side, side), params);
        rig.look(canvas, QSizeF(side, side), params, look);
    }
    painter.end();
    return { image.convertToFormat(QImage::Format_ARGB32), look.count > 0 ? look.sprites[0].area : QRectF() };
}

// The pixels on the drawing's edge: inked, beside one that is not.
std::vector<QPoint> edgeOf(const QImage& image)
{
    std::vector<QPoint> edge;
    for (int y = 1; y + 1 < image.height(); ++y) {
        for (int x = 1; x + 1 < image.width(); ++x) {
            if (!look::inked(image.pixel(x, y)))
                continue;
            if (!look::inked(image.pixel(x - 1, y)) || !look::inked(image.pixel(x + 1, y))
                || !look::inked(image.pixel(x, y - 1)) || !look::inked(image.pixel(x, y + 1)))
                edge.emplace_back(x, y);
        }
    }
    return edge;
}

// The line's colour: the middle one, channel by channel, of the unbent drawing's edge.
QRgb lineOf(const QImage& image, const std::vector<QPoint>& edge)
{
    std::array<std::vector<int>, 3> channels;
    for (const QPoint& p : edge) {
        const QRgb pixel = image.pixel(p);
        channels[0].push_back(qRed(pixel));
        channels[1].push_back(qGreen(pixel));
        channels[2].push_back(qBlue(pixel));
    }
    std::array<int, 3> middle {};
    for (std::size_t i = 0; i < channels.size(); ++i) {
        std::vector<int>& values = channels[i];
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
        middle[i] = values[values.size() / 2];
    }
    return qRgb(middle[0], middle[1], middle[2]);
}

// The share of the edge that has the line within reach.
double linedShare(const QImage& image, QRgb line)
{
    const std::vector<QPoint> edge = edgeOf(image);
    const auto isLine = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return qAlpha(p) > 200
            && std::max({ std::abs(qRed(p) - qRed(line)), std::abs(qGreen(p) - qGreen(line)),
                   std::abs(qBlue(p) - qBlue(line)) })
            <= lineColour;
    };
    int lined = 0;
    for (const QPoint& p : edge) {
        bool found = false;
        for (int dy = -lineReach; dy <= lineReach && !found; ++dy)
            for (int dx = -lineReach; dx <= lineReach && !found; ++dx)
                found = image.valid(p.x() + dx, p.y() + dy) && isLine(p.x() + dx, p.y() + dy);
        lined += found ? 1 : 0;
    }
    return edge.empty() ? 0.0 : static_cast<double>(lined) / static_cast<double>(edge.size());
}

// Every bending limb of every style, raised as far as a wave raises it either way, keeps
// its line all round: its bent edge is lined wherever its edge at rest is. A bend that
// folded a limb's inner side over itself left that side a bare cut.
TEST_F(StylePicturesTest, BentLimbsKeepTheirLineAllRound)
{
    int bent = 0;
    for (const EyeStyle style : look::offered()) {
        const EyeStyleSpec& spec = styleSpec(style);
        if (!spec.texture)
            continue;
        look::loadPictures(style);
        for (const TexturePart& piece : spec.pieces) {
            if (piece.bendAxis.isNull() || piece.gain == 0)
                continue;
            const QImage rest = paintPiece(style, piece, 0).image;
            const std::vector<QPoint> edge = edgeOf(rest);
            // A hand's front copy shows only once raised.
            if (edge.empty())
                continue;
            ++bent;
            const QRgb line = lineOf(rest, edge);
            const double atRest = linedShare(rest, line);
            const double reach = std::abs(piece.gain) * waved;
            for (const double angle : { reach, -reach }) {
                EXPECT_GE(linedShare(paintPiece(style, piece, angle).image, line), atRest - 0.02)
                    << piece.asset << " turned " << angle;
            }
        }
    }
    EXPECT_GT(bent, 0);
}

// A bending limb draws within the area the rig gives it at every bend, so a repaint of
// that area leaves none of it behind.
TEST_F(StylePicturesTest, BentLimbsDrawWithinTheirArea)
{
    for (const EyeStyle style : look::offered()) {
        const EyeStyleSpec& spec = styleSpec(style);
        if (!spec.texture)
            continue;
        look::loadPictures(style);
        for (const TexturePart& piece : spec.pieces) {
            if (piece.bendAxis.isNull())
                continue;
            for (const double angle : { -2.4, -1.2, -0.45, 0.45, 1.2, 2.4 }) {
                const PieceDrawing drawn = paintPiece(style, piece, angle);
                const std::optional<QRect> inked = inkedBounds(drawn.image, 8);
                if (!inked)
                    continue;
                EXPECT_TRUE(drawn.area.adjusted(-1, -1, 1, 1).contains(QRectF(*inked)))
                    << piece.asset << " turned " << angle;
            }
        }
    }
}

}
}
