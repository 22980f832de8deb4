#pragma once

#include "pet/core/eye_drive.h"
#include "pet/core/face_prop.h"
#include "pet/desk/painting/desk_snapshot.h"
#include "pet/panels/clip_maker.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/face_ink.h"
#include "pet/rig/rig.h"
#include "pet/rig/rig_selection.h"
#include "pet/rig/textures.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "tests/build_paths.h"
#include "tests/support/event_loop.h"
#include "toolkit/asset_bundle.h"
#include "toolkit/canvas.h"
#include "toolkit/inked_bounds.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

// Pictures of a style's pet for the tests of its look: the whole pet, or only some of its
// parts, in one of the poses the contact sheet shows, on a transparent square.
namespace pemmo::look {

// Which parts of the rig a picture keeps.
struct Parts {
    std::vector<PartKind> kinds;
    // True: only those kinds; false: every kind but those.
    bool only = true;

    [[nodiscard]] bool keeps(PartKind kind) const
    {
        return (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) == only;
    }
};

inline Parts only(std::initializer_list<PartKind> kinds)
{
    return { kinds, true };
}

inline Parts allBut(std::initializer_list<PartKind> kinds)
{
    return { kinds, false };
}

// What the body is drawn of: the body and its limbs and pieces, no face and no effects.
inline Parts body()
{
    return only({ PartKind::head, PartKind::pieces, PartKind::piecesFront, PartKind::feet, PartKind::hands,
        PartKind::ears, PartKind::tail, PartKind::legs, PartKind::arms });
}

inline Parts eyes()
{
    return only({ PartKind::eyeLeft, PartKind::eyeRight });
}

// How a picture is framed: its side in pixels and the face's share of it.
struct Framing {
    int side = 160;
    double scale = 0.12;
};

// The pet of `style` as `drive` poses it, with the parts `parts` keeps. The first paint of
// a textured style asks for its pictures: call `loadPictures` first.
inline QImage paint(EyeStyle style, const EyeDrive& drive, const Parts& parts, Framing framing = {})
{
    const EyeConfig config = EyeConfig {}.withStyle(style);
    std::vector<Part> kept;
    for (const Part& part : procedural::rigFor(styleSpec(style)).parts()) {
        if (parts.keeps(part.kind))
            kept.push_back(part);
    }
    const Rig rig(std::move(kept));
    const EyeSceneParams params { .config = config, .drive = drive, .scale = framing.scale, .showWish = false };
    QImage image(framing.side, framing.side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        Canvas canvas(painter);
        rig.paint(canvas, QSizeF(framing.side, framing.side), params);
    }
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Sets `drive` to the named pose of the contact sheet, wearing `wearing` `amount` of the
// way on.
inline void pose(EyeDrive& drive, std::string_view name, FaceProp wearing = FaceProp::none, double amount = 1.0)
{
    drive.reset(0.0);
    desk_snapshot::applyPose(drive, name);
    if (wearing != FaceProp::none)
        drive.pose.wardrobe().add(static_cast<std::int32_t>(wearing), amount);
}

// The pet of `style` in the named pose, with the parts `parts` keeps, wearing `wearing`
// `amount` of the way on.
inline QImage paint(EyeStyle style, std::string_view name, const Parts& parts, Framing framing = {},
    FaceProp wearing = FaceProp::none, double amount = 1.0)
{
    EyeDrive drive;
    pose(drive, name, wearing, amount);
    return paint(style, drive, parts, framing);
}

// How a contact sheet of `pixels` a picture frames the style's pet: all its poses filling
// 0.94 of the picture, as pemmo-snapshot lays them out, here on a square twice that side
// about the face so that nothing is cut off.
inline Framing sheetFraming(EyeStyle style, int pixels)
{
    // A pet square of 100 in the middle of the probe.
    constexpr Framing probe { .side = 400, .scale = 0.055 };
    QRect inked;
    for (const std::string_view name : desk_snapshot::poseNames) {
        if (const std::optional<QRect> bounds = inkedBounds(paint(style, name, allBut({}), probe), 8))
            inked |= *bounds;
    }
    const double k = inked.isEmpty() ? 1.0 : 0.94 * pixels / std::max(inked.width(), inked.height());
    return { .side = 2 * pixels, .scale = probe.scale * probe.side * k / (2 * pixels) };
}

// Loads the style's pictures at their own size, as they are drawn at any size, and waits
// until they are in.
inline void loadPictures(EyeStyle style)
{
    bool warmed = false;
    moments::warmTextures(style, [&] { warmed = true; });
    EXPECT_TRUE(test::waitUntil([&] { return warmed; }));
}

// Every style a user can pick.
inline std::vector<EyeStyle> offered()
{
    const auto styles = visibleStyles();
    return { styles.begin(), styles.end() };
}

inline bool inked(QRgb pixel)
{
    return qAlpha(pixel) > 128;
}

inline Argb opaqueOf(QRgb pixel)
{
    return 0xFF000000 | (pixel & 0xFFFFFF);
}

// Sets the asset root to the build tree's pictures for a test, and starts from an empty
// picture cache.
class StylePicturesTest : public testing::Test {
protected:
    void SetUp() override
    {
        AssetBundle::overrideInstanceRoot(QStringLiteral(PEMMO_BINARY_DIR));
        Textures::resetInstance();
    }

    void TearDown() override
    {
        Textures::resetInstance();
        AssetBundle::resetInstance();
    }
};

}
