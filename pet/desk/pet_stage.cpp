/*
 * Keeps the pet's size, the screens and the window rectangle in step with the roaming state, and
 * converts between desktop and window positions. Size and screens are written into the roam's
 * room, so setSize and takeScreens are the places to change them. place asks for a window on the
 * pet's screen and remembers the previous rectangle, which window uses until the view has caught
 * up; stage and origin, and through them the head and feet positions, follow from that answer. The
 * free functions at the end measure how far the resting face, body and headwear reach from the
 * square's centre.
 */
#include "pet/desk/pet_stage.h"

#include "pet/core/eye_drive.h"
#include "pet/desk/painting/desk_scene.h"
#include "pet/desk/motion/roam.h"
#include "pet/desk/motion/window_rect.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/face_frame.h"
#include "pet/rig/placed_drawing.h"
#include "pet/rig/procedural/worn_props.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "pet/style/style_parts.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// The face is drawn at this share of the pet square on the widget surface.
constexpr double deskFaceScale = 0.22;
// The head of a plain body: radius in face units beyond the eye spacing, and its drop.
constexpr double headRadiusFactor = 1.32;
constexpr double headDrop = 0.62;
// The mouth below bare eyes: its drop past the eye height and its own height, face units.
constexpr double mouthDrop = 0.55;
constexpr double mouthHeight = 0.35;

bool holds(const DeskRect& r, QPointF p)
{
    // The right and bottom edges are left out, so a point on the border of two adjoining screens
    // belongs to just one of them.
    return r.x <= p.x() && p.x() < r.x + r.w && r.y <= p.y() && p.y() < r.y + r.h;
}

bool sizeWithin(const DeskRect& r, QSizeF v, double tolerance)
{
    return std::abs(r.w - v.width()) < tolerance && std::abs(r.h - v.height()) < tolerance;
}

// The face laid out in a square of `size` at rest, centred on (0, 0).
FaceFrame restFrame(const EyeConfig& settings, double size)
{
    const EyeDrive& rest = DeskScene::restDrive();
    const EyeSceneParams params { .config = settings, .drive = rest, .scale = deskFaceScale, .surface = EyeSurface::widget };
    FaceFrame frame = FaceFrame::of(QSizeF(size, size), params, settings, styleSpec(settings.style), rest.pose);
    frame.centre -= QPointF(size / 2, size / 2);
    return frame;
}

}

PetStage::PetStage(Roam& roam)
    : m_roam(roam)
{
    m_roam.room.size = m_size;
}

double PetStage::clampSize(double size)
{
    return pet_size::clamp(size);
}

double PetStage::setSize(double size)
{
    // A NaN or infinite size leaves the current one in force, and the return value tells the
    // caller which size that is. The room's copy has to change along with it.
    if (std::isfinite(size)) {
        m_size = clampSize(size);
        m_roam.room.size = m_size;
    }
    return m_size;
}

bool PetStage::takeScreens(const std::vector<DeskRect>& screens)
{
    // An empty list is refused and the known screens stay.
    if (screens.empty())
        return false;
    m_roam.room.areas = screens;
    double width = 0;
    double height = 0;
    for (const DeskRect& s : screens) {
        // These are the farthest right and bottom edges measured from 0, not sums of sizes: a 1920
        // wide screen at 0 and a 1280 wide one at 1920 give 3200.
        width = std::max(width, s.x + s.w);
        height = std::max(height, s.y + s.h);
    }
    m_roam.room.deskW = width;
    m_roam.room.deskH = height;
    m_windowRect = screens.front();
    // The remembered rectangle belongs to the old screens, so window must not fall back to it.
    m_lastWindowRect.reset();
    return true;
}

bool PetStage::hasScreens() const
{
    return !m_roam.room.areas.empty();
}

DeskRect PetStage::window() const
{
    const QSizeF v = m_viewSize;
    // A requested rectangle may be stored before the view has its size. While the view still
    // matches the previous rectangle and not the new one, the previous one holds: going from 1920
    // × 1080 to 2560 × 1440, a view of 1920 × 1080 keeps the old answer. If both have the same
    // size, the new one wins.
    if (m_lastWindowRect && sizeWithin(*m_lastWindowRect, v, 1) && (!m_windowRect || !sizeWithin(*m_windowRect, v, 1)))
        return *m_lastWindowRect;
    if (m_windowRect)
        return *m_windowRect;
    return { 0, 0, v.width(), v.height() };
}

int PetStage::stage() const
{
    const DeskRect w = window();
    // The window's middle decides, since its edges may touch a neighbouring screen. Outside every
    // screen the first one stands in.
    return m_roam.areaAt(w.x + w.w / 2, w.y + w.h / 2).value_or(0);
}

QPointF PetStage::origin() const
{
    const auto i = static_cast<std::size_t>(stage());
    if (i >= m_roam.room.areas.size())
        return {};
    return { m_roam.room.areas[i].x, m_roam.room.areas[i].y };
}

Reach PetStage::insets() const
{
    // Distances from the square's centre in the order left, top, right, bottom. Without a measured
    // reach the whole square counts, so headTop and feet fall on its edges.
    const double half = m_size / 2;
    return m_roam.room.reach.value_or(Reach { half, half, half, half });
}

double PetStage::headX() const
{
    return m_roam.x() - origin().x() + m_size / 2;
}

double PetStage::headTop() const
{
    return m_roam.y() - origin().y() + m_size / 2 - insets()[1];
}

double PetStage::feet() const
{
    return m_roam.y() - origin().y() + m_size / 2 + insets()[3];
}

double PetStage::screenMidX() const
{
    // The move area bounds the square's top-left corner, so half a size is added to get the pet's
    // centre.
    const RoamBox area = m_roam.moveArea();
    return (area.l + area.r) / 2 + m_size / 2;
}

DeskRect PetStage::petScreen() const
{
    if (m_roam.room.areas.empty())
        return { 0, 0, m_roam.room.deskW, m_roam.room.deskH };
    const DeskPoint c = m_roam.centre();
    for (const DeskRect& area : m_roam.room.areas) {
        if (holds(area, { c.x, c.y }))
            return area;
    }
    // In a gap between screens the window's screen is taken, with the index clamped to the list.
    return m_roam.room.areas[static_cast<std::size_t>(std::clamp(stage(), 0, static_cast<int>(m_roam.room.areas.size()) - 1))];
}

std::optional<DeskRect> PetStage::place()
{
    // One request at a time: while m_placing is set, another call returns nothing.
    if (m_placing || m_roam.room.areas.empty())
        return std::nullopt;
    const DeskPoint c = m_roam.centre();
    // A centre that lies on no screen keeps the pet on the window's current one.
    const auto i = static_cast<std::size_t>(m_roam.areaAt(c.x, c.y).value_or(stage()));
    if (i >= m_roam.room.areas.size())
        return std::nullopt;
    const DeskRect& screen = m_roam.room.areas[i];
    const std::optional<DeskRect> request
        = window_rect::placeWindow(m_windowRect, screen, screen, std::max(m_size, minMargin));
    if (!request)
        return std::nullopt;
    // The old rectangle has to be saved before it is overwritten, as window compares the two.
    // Without a request, neither changes.
    m_lastWindowRect = m_windowRect;
    m_windowRect = request;
    m_placing = true;
    return request;
}

namespace pet_stage {

double deskEyeRadius(const EyeConfig& settings, double size)
{
    return restFrame(settings, size).unit;
}

std::optional<double> wornReach(const EyeConfig& settings, double size, const Wardrobe& wardrobe)
{
    if (!wornOnHead(wardrobe))
        return std::nullopt;
    const FaceFrame frame = restFrame(settings, size);
    const EyeStyleSpec& spec = styleSpec(settings.style);
    // The desk draws a point to a pixel, or finer: the room held in pixels is no larger.
    const PropFrame props = propFrame(frame, spec, settings, DeskScene::restDrive().pose, 1.0);
    const std::optional<double> top
        = props::restingTop(props, wornProps(wardrobe, GroundSpot {}, frame.surface, spec.crownProps));
    // The frame is centred on (0, 0) with y down, so a top above the centre is negative; the sign
    // is turned to give a distance upwards.
    if (!top)
        return std::nullopt;
    return -*top;
}

Reach deskReach(const EyeConfig& settings, double size)
{
    const FaceFrame frame = restFrame(settings, size);
    const EyeStyleSpec& spec = styleSpec(settings.style);
    const double r = frame.unit;
    const QPointF c = frame.centre;
    // The kinds of body are tried in order: a texture's fitted rectangle settles the reach alone,
    // then a custom drawing, then a coloured head, and last the bare eyes.
    if (spec.texture) {
        const QRectF t = spec.texture->fitTo(c, frame.eyeSpacing);
        return { -t.left(), -t.top(), t.right(), t.bottom() };
    }
    const double g = frame.eyeRadius;
    const double h = g * spec.eyeAspect;
    const double side = frame.eyeSpacing + g;
    const double mouth = frame.mouthEnabled ? (spec.eyeAspect + mouthDrop) * r + mouthHeight * r : 0.0;
    // The face's centre may lie off the square's, which moves reach from one side to the other:
    // with side 30 and c.x 3, left is 27 and right 33.
    const Reach eyes { side - c.x(), h - c.y(), side + c.x(), h + c.y() + mouth };
    // A custom pet reaches as far as its own drawing, or its eyes where they stand past it.
    if (const std::optional<PlacedDrawing> drawing = spec.custom ? PlacedDrawing::of(frame) : std::nullopt) {
        const QRectF d = drawing->bounds();
        return { std::max(eyes[0], -d.left()), std::max(eyes[1], -d.top()), std::max(eyes[2], d.right()),
            std::max(eyes[3], d.bottom()) };
    }
    if (settings.faceColor != 0) {
        // A circle round both eyes, set lower than they are. With spacing 20, r 10 and a centred
        // face, the radius is 39.6 and the drop 6.2, so it reaches 33.4 up and 45.8 down.
        const double radius = headRadiusFactor * (frame.eyeSpacing + r);
        const QPointF head = c + QPointF(0, headDrop * r);
        return { radius - head.x(), radius - head.y(), radius + head.x(), radius + head.y() };
    }
    return eyes;
}

}

}
