/*
 * Checks the table of mouth forms and the blend between two of them. Forms are fetched by shape
 * through mouthForm and mostly compared with zero or with each other, so their exact sizes can be
 * tuned without touching these checks.
 */
#include "pet/style/mouth_form.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pemmo {
namespace {

TEST(MouthFormTest, LerpEndsAndMiddle)
{
    const MouthForm& a = mouthForm(MouthShape::smile);
    const MouthForm& b = mouthForm(MouthShape::wide);
    struct Case {
        double t;
        const MouthForm* expected;
    };
    // The comparison is exact, so at or past either end the blend has to return that form itself,
    // with no rounding left over. A NaN amount counts as 0.
    const Case ends[] = { { -0.3, &a }, { 0.0, &a }, { 1.0, &b }, { 1.2, &b }, { std::nan(""), &a } };
    for (const Case& c : ends)
        EXPECT_EQ(MouthForm::lerp(a, b, c.t), *c.expected) << c.t;

    const MouthForm quarter = MouthForm::lerp(a, b, 0.25);
    EXPECT_DOUBLE_EQ(quarter.halfWidth, a.halfWidth * 0.75 + b.halfWidth * 0.25);
    EXPECT_DOUBLE_EQ(quarter.curve, a.curve * 0.75 + b.curve * 0.25);
    EXPECT_DOUBLE_EQ(quarter.lower, a.lower * 0.75 + b.lower * 0.25);
    // Leaves out the first form's 0.75 share, so this line and the next hold only while the
    // smile's own teeth and tongue are 0.
    EXPECT_DOUBLE_EQ(quarter.teeth, b.teeth * 0.25);
    EXPECT_DOUBLE_EQ(quarter.tongue, b.tongue * 0.25);
}

TEST(MouthFormTest, EachShapeReadsAsItsName)
{
    const auto form = [](MouthShape shape) { return mouthForm(shape); };
    // The two lip openings count together: 0.01 above and 0.01 below make an open mouth, 0.015 on
    // one side alone does not.
    const auto isOpen = [](const MouthForm& f) { return f.upper + f.lower >= 0.02; };
    for (int i = 0; i < mouthShapeCount; ++i) {
        const MouthForm f = form(static_cast<MouthShape>(i));
        EXPECT_GT(f.halfWidth, 0) << i;
        EXPECT_GT(f.weight, 0) << i;
        EXPECT_FALSE(mouthLabel(static_cast<MouthShape>(i)).empty()) << i;
    }
    EXPECT_FALSE(isOpen(form(MouthShape::flat)));
    EXPECT_EQ(form(MouthShape::flat).curve, 0);
    EXPECT_GT(form(MouthShape::smile).curve, 0);
    EXPECT_LT(form(MouthShape::frown).curve, 0);
    EXPECT_NE(form(MouthShape::smirk).tilt, 0);
    EXPECT_TRUE(isOpen(form(MouthShape::grin)));
    EXPECT_GT(form(MouthShape::toothyGrin).teeth, 0);
    EXPECT_TRUE(isOpen(form(MouthShape::oh)));
    EXPECT_EQ(form(MouthShape::oh).roundness, 1.0);
    EXPECT_GT(form(MouthShape::wide).halfWidth, form(MouthShape::oh).halfWidth);
    EXPECT_LT(form(MouthShape::blow).halfWidth, form(MouthShape::oh).halfWidth);
    EXPECT_GT(form(MouthShape::tongueOut).tongue, 1.0);
}

}
}
