/*
 * Checks the table of eye styles and its lookups: ids, labels, categories, status, and the spec
 * row that holds the look of a style. The tests walk the enum by index through styleAt and reach a
 * row through styleSpec. Some pin exact values for single styles, others state rules that every
 * row has to keep. The fixed totals, 91 styles in the order, 40 standard ones and 9 ids with an
 * underscore, have to change together with the table.
 */
#include "pet/style/eye_style.h"
#include "pet/style/eye_style_specs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace pemmo {
namespace {

// The index has to lie from 0 to eyeStyleCount - 1; the cast itself checks nothing.
EyeStyle styleAt(int index)
{
    return static_cast<EyeStyle>(index);
}

TEST(EyeStyleTest, FromId)
{
    struct Case {
        std::string_view id;
        EyeStyle style;
    };
    // Ids match exactly, case included, and an unknown one falls back to googly. A few ids without
    // a style of their own lead to another style, such as chick4 and chick5 to chick3, but no
    // prefix rule is at work: chick6 gives googly.
    const Case cases[] = {
        { "googly", EyeStyle::googly },
        { "anime_shoujo", EyeStyle::animeShoujo },
        { "animeShoujo", EyeStyle::googly },
        { "neon_outline", EyeStyle::neonOutline },
        { "cat_eye", EyeStyle::catEye },
        { "starry_night", EyeStyle::starryNight },
        { "star_struck", EyeStyle::starStruck },
        { "retro_crt", EyeStyle::retroCrt },
        { "cactus2", EyeStyle::cactus2 },
        { "cactus", EyeStyle::cactus },
        { "custom", EyeStyle::custom },
        { "chick4", EyeStyle::chick3 },
        { "chick5", EyeStyle::chick3 },
        { "marmalade3", EyeStyle::marmalade4 },
        { "chick6", EyeStyle::googly },
        { "", EyeStyle::googly },
        { "GOOGLY", EyeStyle::googly },
        { "marmalade4", EyeStyle::marmalade4 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(styleFromId(c.id), c.style) << c.id;
}

// Inserting into a set reports false for a value already there, which is how repeated ids and
// labels are found.
TEST(EyeStyleTest, IdsAreUniqueAndReadBack)
{
    std::set<std::string_view> ids;
    // The character menu names styles by label alone: two alike could not be told apart.
    std::set<std::string_view> labels;
    int twoWord = 0;
    for (int i = 0; i < eyeStyleCount; ++i) {
        const std::string_view id = styleId(styleAt(i));
        ASSERT_FALSE(id.empty()) << i;
        EXPECT_TRUE(ids.insert(id).second) << id;
        // An id missing from the lookup would come back as googly, so this fails for any other
        // style.
        EXPECT_EQ(styleFromId(id), styleAt(i)) << id;
        EXPECT_FALSE(styleLabel(styleAt(i)).empty()) << id;
        EXPECT_TRUE(labels.insert(styleLabel(styleAt(i))).second) << id << " shares its label " << styleLabel(styleAt(i));
        EXPECT_FALSE(styleDescription(styleAt(i)).empty()) << id;
        // Counts ids, not underscores: anime_shoujo adds one, cactus2 none.
        twoWord += id.find('_') != std::string_view::npos ? 1 : 0;
        for (char c : id)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << id;
    }
    EXPECT_EQ(twoWord, 9);
}

TEST(EyeStyleTest, StyleOrderAndVisibleStyles)
{
    const auto order = styleOrder();
    ASSERT_EQ(order.size(), 91u);
    // The set drops repeats, so equal sizes mean that no style is listed twice.
    EXPECT_EQ(std::set<EyeStyle>(order.begin(), order.end()).size(), 91u);
    // Category by category, declaration order within each.
    for (std::size_t i = 1; i < order.size(); ++i) {
        const auto before = styleCategory(order[i - 1]);
        const auto after = styleCategory(order[i]);
        // Enumerators compare by value, so categories never step back and styles rise strictly
        // within one.
        EXPECT_TRUE(before < after || (before == after && order[i - 1] < order[i])) << i;
    }
    EXPECT_EQ(styleCategory(order.front()), EyeStyleCategory::drawn);

    const auto visible = visibleStyles();
    const auto approvedCount = std::count_if(
        order.begin(), order.end(), [](EyeStyle s) { return styleStatus(s) == StyleStatus::approved; });
    ASSERT_EQ(visible.size(), static_cast<std::size_t>(approvedCount));
    EXPECT_GT(visible.size(), 0u);
    // The approved styles of the order, in that order.
    auto cursor = order.begin();
    for (EyeStyle style : visible) {
        EXPECT_EQ(styleStatus(style), StyleStatus::approved);
        // The search goes on from the last match and never back, so a style that is out of order
        // or repeated runs to the end. The assertion then stops the test before the end iterator
        // is advanced.
        cursor = std::find(cursor, order.end(), style);
        ASSERT_NE(cursor, order.end()) << styleId(style);
        ++cursor;
    }

    // The labels follow the order of the category enumerators and need one entry for each, as the
    // loop runs to the category count.
    const std::string_view labels[]
        = { "Drawn", "Mascot", "Flat", "Eyes", "Classic", "Anime", "Retro", "Worlds", "Painterly" };
    for (int c = 0; c < eyeStyleCategoryCount; ++c)
        EXPECT_EQ(categoryLabel(static_cast<EyeStyleCategory>(c)), labels[c]);
}

// The scale is the aspect, times 1.74 for the lid styles contour and fold, raised to 0.84 and
// never below 1. An aspect of 0.55 with contour gives 0.957 and is lifted to 1, while 0.65 gives
// 1.131 and a scale of about 1.11. With cover the aspect counts alone, so 1.5 gives about 1.41.
TEST(EyeStyleTest, GestureTimeScale)
{
    struct Case {
        double aspect;
        LidStyle lids;
        double scale;
    };
    const Case cases[] = {
        { 1.0, LidStyle::contour, std::pow(1.74, 0.84) },
        { 1.0, LidStyle::fold, std::pow(1.74, 0.84) },
        { 1.0, LidStyle::cover, 1.0 },
        { 1.0, LidStyle::none, 1.0 },
        { 0.5, LidStyle::contour, 1.0 },
        { 0.55, LidStyle::contour, 1.0 },
        { 0.65, LidStyle::contour, std::pow(0.65 * 1.74, 0.84) },
        { 1.5, LidStyle::cover, std::pow(1.5, 0.84) },
    };
    for (const Case& c : cases) {
        EyeStyleSpec spec;
        spec.eyeAspect = c.aspect;
        spec.lidStyle = c.lids;
        EXPECT_DOUBLE_EQ(spec.gestureTimeScale(), c.scale) << c.aspect;
    }
}

TEST(EyeStyleTest, OpeningRowsMatchTheirPublishedValues)
{
    const EyeStyleSpec& googly = styleSpec(EyeStyle::googly);
    EXPECT_EQ(googly.irisFill, IrisFill::radial);
    EXPECT_EQ(googly.lidStyle, LidStyle::contour);
    EXPECT_DOUBLE_EQ(googly.outlineWidth, 0.04);
    EXPECT_EQ(googly.highlights, 2);
    EXPECT_DOUBLE_EQ(googly.scleraShade, 0.08);
    EXPECT_EQ(googly.palette, googlyPalette);

    const EyeStyleSpec& minimal = styleSpec(EyeStyle::minimal);
    EXPECT_EQ(minimal.irisFill, IrisFill::flat);
    EXPECT_EQ(minimal.lidStyle, LidStyle::cover);
    EXPECT_EQ(minimal.outlineWidth, 0);
    EXPECT_EQ(minimal.highlights, 0);
    EXPECT_EQ(minimal.scleraShade, 0);
    // Colours hold alpha in the top byte, so FF is opaque and the plain 0 of the rim is fully
    // transparent.
    EXPECT_EQ(minimal.palette.sclera, 0xFFF3F0E7u);
    EXPECT_EQ(minimal.palette.background, 0xFFD9CFC0u);
    EXPECT_EQ(minimal.palette.rim, 0u);

    const EyeStyleSpec& cartoon = styleSpec(EyeStyle::cartoon);
    EXPECT_EQ(cartoon.lidStyle, LidStyle::contour);
    EXPECT_DOUBLE_EQ(cartoon.outlineWidth, 0.11);
    EXPECT_EQ(cartoon.highlights, 1);
    EXPECT_DOUBLE_EQ(cartoon.highlightSize, 1.5);
    for (const EyeStyleSpec* spec : { &googly, &minimal, &cartoon }) {
        EXPECT_EQ(spec->eyeShape, EyeShape::circle);
        EXPECT_EQ(spec->motionStyle, MotionStyle::walk);
        EXPECT_EQ(spec->mouthShape, MouthShape::flat);
        EXPECT_EQ(spec->texture, nullptr);
        EXPECT_TRUE(spec->gestureDurations.empty());
        EXPECT_FALSE(spec->forcesPalette);
    }
}

// Enumerators are expected to count up from 0, which makes the count the first value out of range.
template<typename E>
bool inRange(E value, int count)
{
    return static_cast<int>(value) < count;
}

bool finiteNonNegative(double value)
{
    // Infinity would pass the second test alone, so it is ruled out as well.
    return std::isfinite(value) && value >= 0;
}

// Every row is whole and in range: a later painter can trust any of them.
TEST(EyeStyleTest, EverySpecRowIsCompleteAndInRange)
{
    for (int i = 0; i < eyeStyleCount; ++i) {
        const EyeStyle style = styleAt(i);
        const EyeStyleSpec& spec = styleSpec(style);
        SCOPED_TRACE(std::string(styleId(style)));
        EXPECT_TRUE(inRange(spec.eyeShape, eyeShapeCount));
        EXPECT_TRUE(inRange(spec.eyeKind, eyeKindCount));
        EXPECT_TRUE(inRange(spec.motionStyle, motionStyleCount));
        EXPECT_TRUE(inRange(spec.flatPupil, flatPupilCount));
        EXPECT_TRUE(inRange(spec.pupilShape, pupilShapeCount));
        EXPECT_TRUE(inRange(spec.irisFill, irisFillCount));
        EXPECT_TRUE(inRange(spec.mouthShape, mouthShapeCount));
        EXPECT_TRUE(inRange(spec.irisShape, irisShapeCount));
        EXPECT_TRUE(inRange(spec.lidStyle, lidStyleCount));
        EXPECT_TRUE(inRange(spec.overlay, eyeOverlayCount));
        EXPECT_TRUE(inRange(spec.bodyShape, bodyShapeCount));
        EXPECT_TRUE(inRange(spec.browStyle, browStyleCount));
        // A keyed eye needs its morph data; a keyed spec only matters to keyed eyes.
        EXPECT_EQ(spec.eyeKind == EyeKind::keyed, spec.keyed != nullptr);
        EXPECT_EQ(spec.custom, style == EyeStyle::custom);

        for (double v : { spec.bodyWaveRate, spec.bobAmount, spec.bobRate, spec.restBlush, spec.liner,
                 spec.irisRing, spec.highlightSize, spec.rimGlow, spec.lashLength, spec.winged })
            EXPECT_TRUE(finiteNonNegative(v)) << v;
        // Unlike the values above, these sizes may not be 0; they have to lie strictly between 0.3
        // and 2.
        for (double v : { spec.faceSize, spec.eyeAspect, spec.eyeSize, spec.mouthScale, spec.irisSize }) {
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_GT(v, 0.3);
            EXPECT_LT(v, 2.0);
        }
        EXPECT_TRUE(finiteNonNegative(spec.outlineWidth) && spec.outlineWidth < 0.3);
        // Either sign is allowed; NaN fails too, because a comparison with it is false.
        EXPECT_TRUE(std::abs(spec.eyeAngle) < 0.5);
        EXPECT_TRUE(spec.scleraShade >= 0 && spec.scleraShade <= 1);
        // The lower bound is covered by the first loop, which includes restBlush.
        EXPECT_TRUE(spec.restBlush <= 1);
        EXPECT_TRUE(spec.highlights >= 0 && spec.highlights <= 4);
        EXPECT_TRUE(spec.pixels >= 0 && spec.pixels <= 32);
        EXPECT_TRUE(spec.lashCount >= 0 && spec.lashCount <= 12);
        // Lashes need both a count and a length, so the two are zero together or positive
        // together.
        EXPECT_EQ(spec.lashCount > 0, spec.lashLength > 0);
        // A face may sit below the middle of its frame, never far from it.
        EXPECT_TRUE(std::isfinite(spec.lift) && std::abs(spec.lift) < 3) << spec.lift;
        for (const GestureDuration& entry : spec.gestureDurations)
            EXPECT_TRUE(entry.factor > 0.2 && entry.factor < 4);

        // Colours that must show: the eye and its background are opaque.
        const EyePalette& p = spec.palette;
        for (Argb colour : { p.sclera, p.iris, p.pupil, p.background, p.lid, p.highlight })
            EXPECT_EQ(alphaOf(colour), 255) << std::hex << colour;
        // The face colour may be 0, but any other value has to be opaque.
        EXPECT_TRUE(p.face == 0 || alphaOf(p.face) == 255);
    }
}

// Neighbouring eye styles must look different, not just be named differently.
TEST(EyeStyleTest, StandardEyeStylesAreDistinct)
{
    // Only the listed fields count as the look: two rows that differ in nothing but, say, the
    // pupil colour are taken as alike. Tuples compare field by field, which lets a set hold them.
    const auto look = [](const EyeStyleSpec& s) {
        return std::tuple(s.eyeShape, s.eyeKind, s.pupilShape, s.irisFill, s.lidStyle, s.overlay, s.eyeAspect,
            s.highlights, s.lashCount, s.pixels, s.rimGlow, s.outlineWidth, s.bodyShape, s.flatPupil, s.palette.iris,
            s.palette.face);
    };
    // The key type is taken from the lambda's result, so adding a field to the tuple needs no
    // change here.
    std::set<decltype(look(EyeStyleSpec {}))> looks;
    int standard = 0;
    for (int i = 0; i < eyeStyleCount; ++i) {
        const EyeStyle style = styleAt(i);
        const EyeStyleCategory category = styleCategory(style);
        // Drawn and mascot styles are left out, so they may look alike or be unapproved without
        // failing here.
        if (category == EyeStyleCategory::drawn || category == EyeStyleCategory::mascot)
            continue;
        ++standard;
        EXPECT_TRUE(looks.insert(look(styleSpec(style))).second) << styleId(style);
        EXPECT_EQ(styleStatus(style), StyleStatus::approved) << styleId(style);
    }
    EXPECT_EQ(standard, 40);
}

TEST(EyeStyleTest, NamedLooksCarryTheirFeatures)
{
    EXPECT_EQ(styleSpec(EyeStyle::catEye).pupilShape, PupilShape::slit);
    EXPECT_GT(styleSpec(EyeStyle::pixel).pixels, 0);
    EXPECT_EQ(styleSpec(EyeStyle::retroCrt).overlay, EyeOverlay::crt);
    EXPECT_GT(styleSpec(EyeStyle::neonOutline).rimGlow, 0);
    EXPECT_EQ(styleSpec(EyeStyle::galaxy).irisFill, IrisFill::galaxy);
    EXPECT_EQ(styleSpec(EyeStyle::starryNight).overlay, EyeOverlay::starry);
    EXPECT_EQ(styleSpec(EyeStyle::chrome).irisFill, IrisFill::chrome);
    EXPECT_EQ(styleSpec(EyeStyle::starStruck).pupilShape, PupilShape::star);
    EXPECT_EQ(styleSpec(EyeStyle::sweetheart).pupilShape, PupilShape::heart);
    EXPECT_EQ(styleSpec(EyeStyle::pencil).overlay, EyeOverlay::sketch);
    EXPECT_EQ(styleSpec(EyeStyle::steampunk).overlay, EyeOverlay::rivets);
    EXPECT_EQ(styleSpec(EyeStyle::animeMecha).overlay, EyeOverlay::hud);
    EXPECT_EQ(styleSpec(EyeStyle::cyberpunk).overlay, EyeOverlay::glitch);
    EXPECT_EQ(styleSpec(EyeStyle::spectre).bodyShape, BodyShape::ghost);
    EXPECT_NE(styleSpec(EyeStyle::slink).tail, nullptr);
    EXPECT_NE(styleSpec(EyeStyle::frogling).legs, nullptr);
    EXPECT_EQ(styleSpec(EyeStyle::boo).motionStyle, MotionStyle::floating);
    // The factor depends on the gesture: the slow blink takes 1.4 times as long, while wave stays
    // at 1.
    EXPECT_DOUBLE_EQ(styleSpec(EyeStyle::deadpan).gestureDuration(EyeGesture::slowBlink), 1.4);
    EXPECT_DOUBLE_EQ(styleSpec(EyeStyle::deadpan).gestureDuration(EyeGesture::wave), 1.0);
    // The name differs from the enumerator because float is a C++ keyword.
    EXPECT_EQ(enumName(MotionStyle::floating), "float");
}

}
}
