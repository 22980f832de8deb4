/*
 * Pins the JSON text form of a shape document from both sides: the exact text encode writes, and
 * what decode fills in, tolerates or refuses. Decoding answers with an empty optional for a text
 * it can't accept, so the tests check that the optional holds a document before they look inside.
 * The limits, the fallbacks for odd values and the ids given to documents without one each have
 * their own cases. The last tests leave the text aside and check the geometry of shapes and
 * documents, and how new ids are built.
 */
#include "pet/custom/shape_doc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace pemmo {
namespace {

// The role defaults to body here, while a decoded shape that names no role becomes an accent.
// Style, fill, stroke and stroke width keep CustomShape's own defaults unless the caller sets
// them.
CustomShape shapeOf(std::vector<QPointF> points, ShapeRole role = ShapeRole::body)
{
    CustomShape shape;
    shape.points = std::move(points);
    shape.role = role;
    return shape;
}

// The values 412.25, -12.25 and 4.25 are exact in binary, so each is a true tie at one decimal.
// They must round away from zero, to 412.3, -12.3 and 4.3; rounding half to even would give 412.2.
// The left eye's 200.125 shows that eyes are not rounded as shape points are.
ShapeDoc sampleDoc()
{
    CustomShape body = shapeOf({ { 100.0, 100.0 }, { 412.25, 100.0 }, { 256.0, -12.25 } });
    body.style = ShapeStyle::polygon;
    body.fill = 0xFF336699;
    body.stroke = 0xFF000000;
    body.strokeWidth = 4.25;
    CustomShape tail = shapeOf({ { 1.0, 2.0 } }, ShapeRole::tail);
    return ShapeDoc::make(512, { 200.125, 230.0 }, { 312.0, 230.5 }, QPointF(256.0, 300.0), "Blob", { body, tail },
        0xFFEEEEEE, FlatPupil::cat, 0xFF101010, std::string("42-7"));
}

TEST(ShapeDocTest, EncodesKeysInTheirFixedOrderWithRoundedShapes)
{
    // The whole text is compared, so a key that moves fails the test as much as a wrong value.
    // Colours are written as unsigned decimals: 0xFF336699 becomes 4281558681. The tail has no
    // stroke colour, so its "stroke" key is missing while "strokeWidth" is still written.
    EXPECT_EQ(sampleDoc().encode(),
        R"({"version":1,"petId":"42-7","name":"Blob","canvas":512,"eyeLeft":[200.125,230.0],)"
        R"("eyeRight":[312.0,230.5],"mouth":[256.0,300.0],"flatPupil":"cat","flatEyeColor":4293848814,)"
        R"("flatPupilColor":4279242768,"shapes":[{"points":[[100.0,100.0],[412.3,100.0],[256.0,-12.3]],)"
        R"("style":"polygon","role":"body","fill":4281558681,"stroke":4278190080,"strokeWidth":4.3},)"
        R"({"points":[[1.0,2.0]],"style":"smooth","role":"tail","fill":4294967295,"strokeWidth":8.0}]})");
}

TEST(ShapeDocTest, LeavesOutTheOptionalKeysWhenAbsent)
{
    // Both flat colours are given, yet neither is written: without a flat pupil their keys go as
    // well. An empty name and an empty shape list are still written.
    const ShapeDoc doc = ShapeDoc::make(300, { 1.0, 2.0 }, { 3.0, 4.0 }, std::nullopt, "", {}, 0xFF000000,
        std::nullopt, 0xFF000000, std::string("p"));
    EXPECT_EQ(doc.encode(),
        R"({"version":1,"petId":"p","name":"","canvas":300,"eyeLeft":[1.0,2.0],"eyeRight":[3.0,4.0],"shapes":[]})");
}

TEST(ShapeDocTest, RoundTripKeepsEverythingButTheRounding)
{
    const ShapeDoc doc = sampleDoc();
    const std::optional<ShapeDoc> back = ShapeDoc::decode(doc.encode());
    ASSERT_TRUE(back);
    // Only the first shape's points and stroke width may differ after a round trip; the rest is
    // compared against the original values.
    ShapeDoc expected = doc;
    expected.shapes[0].points = { { 100.0, 100.0 }, { 412.3, 100.0 }, { 256.0, -12.3 } };
    expected.shapes[0].strokeWidth = 4.3;
    EXPECT_EQ(*back, expected);
    // Rounding a second time changes nothing: 412.3 is written as 412.3 again, so repeated saving
    // does not make a document drift.
    EXPECT_EQ(back->encode(), doc.encode());
}

TEST(ShapeDocTest, MinimalTextGetsEveryDefault)
{
    // Whole numbers are accepted as coordinates, and one shape with one point is enough for a
    // readable document.
    const std::string text = R"({"shapes":[{"points":[[1,2]]}]})";
    const std::optional<ShapeDoc> doc = ShapeDoc::decode(text);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->canvas, 512);
    EXPECT_EQ(doc->name, "Custom");
    EXPECT_EQ(doc->eyeLeft, QPointF(200.0, 230.0));
    EXPECT_EQ(doc->eyeRight, QPointF(312.0, 230.0));
    EXPECT_FALSE(doc->mouth);
    EXPECT_FALSE(doc->flatPupil);
    EXPECT_EQ(doc->flatEyeColor, 0xFFFFFFFFu);
    EXPECT_EQ(doc->flatPupilColor, 0xFF1B1B1Fu);
    ASSERT_EQ(doc->shapes.size(), 1u);
    const CustomShape& shape = doc->shapes[0];
    EXPECT_EQ(shape.points, std::vector<QPointF>({ { 1.0, 2.0 } }));
    EXPECT_EQ(shape.style, ShapeStyle::smooth);
    EXPECT_EQ(shape.role, ShapeRole::accent);
    EXPECT_EQ(shape.fill, 0xFFFFFFFFu);
    EXPECT_FALSE(shape.stroke);
    EXPECT_EQ(shape.strokeWidth, 8.0);
}

TEST(ShapeDocTest, DocumentWithoutIdGetsItsTextsHash)
{
    const std::string text = R"({"name":"Old"})";
    // h = h * 31 + unit over the text's UTF-16 units, kept to 31 bits.
    std::int64_t hash = 0;
    // The text is plain ASCII, so its bytes and its UTF-16 units are the same numbers. Masking at
    // each step keeps the value under 2^31, so the product with 31 stays far inside 64 bits.
    for (const char unit : text)
        hash = (hash * 31 + static_cast<unsigned char>(unit)) & 0x7FFFFFFF;
    const std::optional<ShapeDoc> first = ShapeDoc::decode(text);
    const std::optional<ShapeDoc> second = ShapeDoc::decode(text);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->petId, "legacy-" + std::to_string(hash));
    // The same text must give the same id on each load, or such a pet would be a new one every
    // time.
    EXPECT_EQ(second->petId, first->petId);
    // The id is written out with the document. The encoded text differs from the one that was
    // hashed, so hashing it afresh would give another id.
    EXPECT_NE(first->encode().find(R"("petId":")" + first->petId + "\""), std::string::npos);
    // Characters beyond ASCII count by their UTF-16 units, not their bytes.
    EXPECT_EQ(ShapeDoc::legacyPetId("é"), "legacy-233");
    // The emoji is a surrogate pair and counts as two units: 55357 * 31 + 56832 = 1772899. That is
    // below 2^31, so the mask changes nothing here.
    EXPECT_EQ(ShapeDoc::legacyPetId("😀"), "legacy-" + std::to_string(0xD83D * 31 + 0xDE00));
}

// An array that is too short gives the point's default, and items after the second are ignored. A
// null eye also gets its default, but a null mouth means no mouth. Anything that is neither an
// array nor null, or a coordinate that is not a number, makes the whole document unreadable.
TEST(ShapeDocTest, PointsFallBackOrFailByTheirForm)
{
    struct Case {
        const char* text;
        bool readable;
        QPointF eyeLeft;
        std::optional<QPointF> mouth;
    };
    const Case cases[] = {
        { R"({"eyeLeft":[5]})", true, { 200.0, 230.0 }, std::nullopt },
        { R"({"eyeLeft":null,"mouth":[7]})", true, { 200.0, 230.0 }, QPointF(256.0, 300.0) },
        { R"({"mouth":null})", true, { 200.0, 230.0 }, std::nullopt },
        { R"({"eyeLeft":[1.5,2,99],"mouth":[3,4]})", true, { 1.5, 2.0 }, QPointF(3.0, 4.0) },
        { R"({"eyeLeft":"here"})", false, {}, std::nullopt },
        { R"({"eyeLeft":[1,"2"]})", false, {}, std::nullopt },
        { R"({"mouth":{}})", false, {}, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ShapeDoc> doc = ShapeDoc::decode(c.text);
        // A mismatch ends the test here, so the empty result that goes on to the next line is one
        // the case expected.
        ASSERT_EQ(doc.has_value(), c.readable);
        if (!doc)
            continue;
        EXPECT_EQ(doc->eyeLeft, c.eyeLeft);
        EXPECT_EQ(doc->mouth, c.mouth);
    }
}

TEST(ShapeDocTest, MalformedTextsAreUnreadableWithoutThrowing)
{
    // Some of these are valid JSON of the wrong kind, such as an array or a bare number at the
    // top. 1e300 fits a double but no int, and 1e400 and -1e999 are beyond a double too. The last
    // text lacks its closing brace.
    const char* const texts[] = {
        "",
        "not json",
        "[1,2]",
        "42",
        R"({"canvas":"512"})",
        R"({"canvas":1e300})",
        R"({"canvas":1e400})",
        R"({"petId":7})",
        R"({"name":false})",
        R"({"shapes":{}})",
        R"({"shapes":[3]})",
        R"({"shapes":[{"points":[[1]]}]})",
        R"({"shapes":[{"points":[[1,null]]}]})",
        R"({"shapes":[{"points":"none"}]})",
        R"({"shapes":[{"fill":"red"}]})",
        R"({"shapes":[{"stroke":[1]}]})",
        R"({"shapes":[{"strokeWidth":"8"}]})",
        R"({"shapes":[{"strokeWidth":-1e999}]})",
        R"({"flatEyeColor":"white"})",
        R"({"flatPupilColor":1e30})",
        R"({"shapes":[{"points":[[1,2]]}])",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ShapeDoc::decode(text));
    }
}

// A document beyond what one may hold is refused, not drawn for minutes.
TEST(ShapeDocTest, DocumentsPastTheLimitsAreUnreadable)
{
    // Builds a document of `count` equal shapes: two shapes of two points "[1,2]" give
    // {"shapes":[{"points":[[1,2],[1,2]]},{"points":[[1,2],[1,2]]}]}.
    const auto shapes = [](std::size_t count, std::size_t pointsEach, const std::string& point) {
        std::string points;
        for (std::size_t i = 0; i < pointsEach; ++i)
            points += (i ? "," : "") + point;
        std::string text = R"({"shapes":[)";
        for (std::size_t i = 0; i < count; ++i)
            text += std::string(i ? "," : "") + R"({"points":[)" + points + "]}";
        return text + "]}";
    };
    // The limits themselves are still allowed: a canvas of 4096 is read and 4097 is not. Points
    // are counted over the whole document, which is why four shapes share the limit; one more in
    // each always exceeds it, even if the limit did not divide by four. In the last case the name
    // alone has the largest length, so the JSON around it takes the text over.
    const struct {
        const char* what;
        std::string text;
        bool readable;
    } cases[] = {
        { "the largest canvas", R"({"canvas":4096})", true },
        { "a canvas of none", R"({"canvas":0})", false },
        { "a canvas of INT_MIN", R"({"canvas":-2147483648})", false },
        { "a canvas too large", R"({"canvas":4097})", false },
        { "the most shapes", shapes(ShapeDoc::mostShapes, 1, "[1,2]"), true },
        { "too many shapes", shapes(ShapeDoc::mostShapes + 1, 1, "[1,2]"), false },
        { "the most points", shapes(4, ShapeDoc::mostPoints / 4, "[1,2]"), true },
        { "too many points", shapes(4, ShapeDoc::mostPoints / 4 + 1, "[1,2]"), false },
        { "a point too far", shapes(1, 1, "[1,1e6]"), false },
        { "eyes too far", R"({"eyeLeft":[-1e9,0]})", false },
        { "a stroke too wide", R"({"shapes":[{"strokeWidth":5000}]})", false },
        { "a negative stroke", R"({"shapes":[{"strokeWidth":-1}]})", false },
        { "a text too long", R"({"name":")" + std::string(ShapeDoc::largestText, 'x') + R"("})", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShapeDoc::decode(c.text).has_value(), c.readable) << c.what;
}

TEST(ShapeDocTest, UnknownNamesOnlyFallBack)
{
    // Numbers with a fraction are cut, not rounded: 300.9 gives 300 and 16.9 gives 16. A version
    // that is no number does not matter, and a role of the wrong type falls back just as an
    // unknown style name does.
    const std::optional<ShapeDoc> doc = ShapeDoc::decode(
        R"({"version":"x","canvas":300.9,"flatPupil":"square","flatEyeColor":-1,"flatPupilColor":4278190080.7,)"
        R"("shapes":[{"style":"wavy","role":7,"fill":16.9,"stroke":0,"strokeWidth":3}]})");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->canvas, 300);
    EXPECT_FALSE(doc->flatPupil);
    EXPECT_EQ(doc->flatEyeColor, 0xFFFFFFFFu);
    EXPECT_EQ(doc->flatPupilColor, 0xFF000000u);
    ASSERT_EQ(doc->shapes.size(), 1u);
    EXPECT_EQ(doc->shapes[0].style, ShapeStyle::smooth);
    EXPECT_EQ(doc->shapes[0].role, ShapeRole::accent);
    EXPECT_EQ(doc->shapes[0].fill, 16u);
    // A stroke of 0 is a colour that is present, not a missing one; an empty optional would not
    // equal 0u.
    EXPECT_EQ(doc->shapes[0].stroke, 0u);
    EXPECT_EQ(doc->shapes[0].strokeWidth, 3.0);

    // A known name is taken, so the missing pupil above comes from the name "square" and not from
    // the key being ignored.
    const std::optional<ShapeDoc> named = ShapeDoc::decode(R"({"flatPupil":"acorn"})");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->flatPupil, FlatPupil::acorn);
}

TEST(ShapeDocTest, ShapeGeometry)
{
    CustomShape shape = shapeOf({ { 0.0, 0.0 }, { 4.0, 0.0 }, { 4.0, 2.0 }, { 0.0, 2.0 } });
    EXPECT_EQ(shape.centre(), QPointF(2.0, 1.0));
    EXPECT_EQ(shape.bounds(), QRectF(0.0, 0.0, 4.0, 2.0));

    // move and rotate change the shape in place, so each check works on a copy and the original
    // must keep its points.
    CustomShape moved = shape.copy();
    moved.move({ 1.0, -1.0 });
    EXPECT_EQ(moved.points[0], QPointF(1.0, -1.0));
    EXPECT_EQ(shape.points[0], QPointF(0.0, 0.0));

    CustomShape turned = shape.copy();
    // Without a pivot the shape turns about its centre (2, 1). The first point lies at (-2, -1)
    // from there, a quarter turn makes that (1, -2), and so it lands on (3, -1). QPointF compares
    // approximately, which absorbs the rounding of sine and cosine.
    turned.rotate(std::numbers::pi / 2);
    EXPECT_EQ(turned.points[0], QPointF(3.0, -1.0));
    turned = shape.copy();
    turned.rotate(std::numbers::pi / 2, QPointF(0.0, 0.0));
    EXPECT_EQ(turned.points[1], QPointF(0.0, 4.0));

    const CustomShape empty;
    EXPECT_EQ(empty.centre(), QPointF());
    EXPECT_EQ(empty.bounds(), QRectF());
}

TEST(ShapeDocTest, DocumentBoundsUniteEveryShapeEvenSinglePoints)
{
    ShapeDoc doc;
    EXPECT_EQ(doc.bounds(), QRectF());
    // The single point's box has neither width nor height, and QRectF::united skips such a
    // rectangle. The expected top of 5 and right edge of 50 come from that point alone.
    doc.shapes = { shapeOf({ { 10.0, 10.0 }, { 20.0, 30.0 } }), shapeOf({ { 50.0, 5.0 } }) };
    EXPECT_EQ(doc.bounds(), QRectF(QPointF(10.0, 5.0), QPointF(50.0, 30.0)));
}

TEST(ShapeDocTest, NewIdsAreTimeAndRandomNumber)
{
    const std::string id = ShapeDoc::newPetId();
    const auto hyphen = id.find('-');
    ASSERT_NE(hyphen, std::string::npos);
    // The bound has the size of microseconds since 1970; a time in milliseconds would be a
    // thousand times too small and fail.
    EXPECT_GT(std::stoll(id.substr(0, hyphen)), 1'600'000'000'000'000LL);
    const long long random = std::stoll(id.substr(hyphen + 1));
    EXPECT_GE(random, 0);
    EXPECT_LT(random, 0x7FFFFFFF);
    // With the last arguments left out, make must supply an id by itself.
    const ShapeDoc doc = ShapeDoc::make(512, {}, {}, std::nullopt, "n", {});
    EXPECT_FALSE(doc.petId.empty());
}

}
}
