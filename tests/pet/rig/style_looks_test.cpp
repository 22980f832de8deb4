#include "tests/pet/rig/style_pictures.h"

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

}
}
