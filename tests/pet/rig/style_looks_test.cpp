#include "tests/pet/rig/style_pictures.h"

#include "toolkit/inked_bounds.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace pemmo {
namespace {

using look::StylePicturesTest;

constexpr look::Framing thumbnail { .side = 96, .scale = 0.13 };
// Two pixels show the same colour when no channel differs by more than this.
constexpr int sameColour = 40;
// Two styles draw nearly the same picture when this share of what either draws is drawn
// by both, in the same colour.
constexpr double nearlySame = 0.88;

// Of the pixels either picture inks, the share both ink in the same colour: 1 for the same
// picture, lower as the silhouettes or the colours part.
double sameShare(const QImage& a, const QImage& b)
{
    int either = 0;
    int same = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (!look::inked(p) && !look::inked(q))
                continue;
            ++either;
            if (look::inked(p) && look::inked(q)
                && std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q)) })
                    <= sameColour)
                ++same;
        }
    }
    return either == 0 ? 1.0 : static_cast<double>(same) / either;
}

// A pixel counts as changed when a channel moves by more than this.
constexpr int changedStep = 24;
// Two looks differ when at least this share of the picture changes.
constexpr double distinctShare = 0.005;

double changedShare(const QImage& a, const QImage& b)
{
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int step = std::max({ std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
            changed += step > changedStep ? 1 : 0;
        }
    }
    return static_cast<double>(changed) / (a.width() * a.height());
}

// Each style the user can pick, at rest as a thumbnail shows it, looks unlike every other,
// and draws a picture of its own: its silhouette or its colours set it apart.
TEST_F(StylePicturesTest, EveryApprovedStyleDrawsAPictureOfItsOwn)
{
    const std::vector<EyeStyle> styles = look::offered();
    std::vector<QImage> pictures;
    for (const EyeStyle style : styles) {
        look::loadPictures(style);
        pictures.push_back(look::paint(style, "rest", look::allBut({}), thumbnail));
    }
    ASSERT_FALSE(styles.empty());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        for (std::size_t j = i + 1; j < pictures.size(); ++j) {
            const std::string_view a = styleId(styles[i]);
            const std::string_view b = styleId(styles[j]);
            EXPECT_GE(changedShare(pictures[i], pictures[j]), distinctShare) << a << " looks like " << b;
            EXPECT_LT(sameShare(pictures[i], pictures[j]), nearlySame) << a << " and " << b << " draw nearly the same picture";
        }
    }
}

// The styles given vector hands or feet draw them growing out of their bodies, and a
// raised arm lifts its hand.
TEST_F(StylePicturesTest, VectorHandsAndFeetGrowOutOfTheirBodies)
{
    // The inked pixels of `limb` that the body alone leaves bare, and their mean height.
    const auto outside = [](const QImage& limb, const QImage& body) {
        int count = 0;
        double ys = 0;
        for (int y = 0; y < limb.height(); ++y) {
            for (int x = 0; x < limb.width(); ++x) {
                if (look::inked(limb.pixel(x, y)) && !look::inked(body.pixel(x, y))) {
                    ++count;
                    ys += y;
                }
            }
        }
        return std::pair { count, count > 0 ? ys / count : 0.0 };
    };
    int hands = 0;
    int feet = 0;
    for (const EyeStyle style : look::offered()) {
        const EyeStyleSpec& spec = styleSpec(style);
        if (!spec.texture || (!spec.hands && !spec.feet))
            continue;
        look::loadPictures(style);
        const QImage body = look::paint(style, "rest", look::only({ PartKind::head }));
        for (const PartKind kind : { PartKind::hands, PartKind::feet }) {
            if (!(kind == PartKind::hands ? spec.hands : spec.feet))
                continue;
            (kind == PartKind::hands ? hands : feet) += 1;
            const auto [rest, restY] = outside(look::paint(style, "rest", look::only({ kind })), body);
            const auto [waved, wavedY] = outside(look::paint(style, "wave", look::only({ kind })), body);
            EXPECT_GT(rest, 30) << styleId(style);
            EXPECT_GT(waved, 30) << styleId(style);
            if (kind == PartKind::hands) {
                EXPECT_LT(wavedY, restY - 5) << styleId(style);
            }
        }
    }
    EXPECT_GT(hands, 0);
    EXPECT_GT(feet, 0);
}

// The share of the pixels either picture inks that both ink, whatever their colours.
double coveredByBoth(const QImage& a, const QImage& b)
{
    int either = 0;
    int both = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const bool p = look::inked(a.pixel(x, y));
            const bool q = look::inked(b.pixel(x, y));
            either += p || q ? 1 : 0;
            both += p && q ? 1 : 0;
        }
    }
    return either == 0 ? 1.0 : static_cast<double>(both) / either;
}

// The picture cut to `bounds` and scaled, shape kept, into the middle of a square.
QImage framedTo(const QImage& picture, const QRect& bounds, int side)
{
    QImage out(side, side, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const QImage cut = picture.copy(bounds).scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&out);
    painter.drawImage((side - cut.width()) / 2, (side - cut.height()) / 2, cut);
    return out;
}

// A style's drawing without its colours, at one size: what its body covers (its limbs
// aside: one pet on legs is still the other's body), and where its eyes and its mouth and
// cheeks lie on that body.
struct Drawing {
    QImage body;
    QImage eyes;
    QImage marks;
};

Drawing drawingOf(EyeStyle style)
{
    constexpr int side = 64;
    const look::Parts body = look::allBut({ PartKind::legs, PartKind::arms, PartKind::feet, PartKind::hands,
        PartKind::tail, PartKind::ears });
    const QImage whole = look::paint(style, "rest", body);
    const QRect bounds = inkedBounds(whole, 128).value_or(QRect(0, 0, 1, 1));
    return { framedTo(whole, bounds, side), framedTo(look::paint(style, "rest", look::eyes()), bounds, side),
        framedTo(look::paint(style, "rest", look::only({ PartKind::mouth, PartKind::blush })), bounds, side) };
}

// Whether a style draws a body of its own, rather than the round face every eye style
// shares (whose look is its eyes) or the user's own shape.
bool hasABodyOfItsOwn(EyeStyle style)
{
    switch (styleCategory(style)) {
    case EyeStyleCategory::drawn:
    case EyeStyleCategory::mascot:
    case EyeStyleCategory::flat:
        return style != EyeStyle::custom;
    case EyeStyleCategory::eyes:
    case EyeStyleCategory::classic:
    case EyeStyleCategory::anime:
    case EyeStyleCategory::retro:
    case EyeStyleCategory::worlds:
    case EyeStyleCategory::painterly:
        return false;
    }
    return false;
}

// No two pets with bodies of their own are one drawing in other colours: their bodies,
// scaled to one size, part in outline, or their faces lie otherwise on them.
TEST_F(StylePicturesTest, NoTwoBodiesAreOneDrawingRecoloured)
{
    constexpr double sameBody = 0.96;
    constexpr double sameEyes = 0.9;
    constexpr double sameMarks = 0.85;
    std::vector<EyeStyle> styles;
    std::vector<Drawing> drawings;
    for (const EyeStyle style : look::offered()) {
        if (!hasABodyOfItsOwn(style))
            continue;
        look::loadPictures(style);
        styles.push_back(style);
        drawings.push_back(drawingOf(style));
    }
    ASSERT_FALSE(styles.empty());
    for (std::size_t i = 0; i < styles.size(); ++i) {
        for (std::size_t j = i + 1; j < styles.size(); ++j) {
            const Drawing& a = drawings[i];
            const Drawing& b = drawings[j];
            const bool same = coveredByBoth(a.body, b.body) >= sameBody && coveredByBoth(a.eyes, b.eyes) >= sameEyes
                && coveredByBoth(a.marks, b.marks) >= sameMarks;
            EXPECT_FALSE(same) << styleId(styles[i]) << " and " << styleId(styles[j]) << " are one drawing";
        }
    }
}

// The bitten toast shows its bite at desk size: a notch out of the golden slice's outline
// of a few hundred pixels at 100 px, not a nick.
TEST_F(StylePicturesTest, TheBiteOutOfTheToastReadsAtDeskSize)
{
    look::loadPictures(EyeStyle::toast);
    look::loadPictures(EyeStyle::toast2);
    const look::Framing sheet = look::sheetFraming(EyeStyle::toast2, 100);
    const QImage whole = look::paint(EyeStyle::toast, "rest", look::only({ PartKind::head }), sheet);
    const QImage bitten = look::paint(EyeStyle::toast2, "rest", look::only({ PartKind::head }), sheet);
    int bite = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x)
            bite += look::inked(whole.pixel(x, y)) && !look::inked(bitten.pixel(x, y)) ? 1 : 0;
    }
    EXPECT_GE(bite, 200);
}

}
}
