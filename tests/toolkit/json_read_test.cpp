/*
 * Checks how JSON text is read under limits on its size and depth, and how values are picked from
 * the result. Strict parsing gives a whole document or one failure code, while the salvaging
 * reader returns the leading members of a damaged object. Documents are mostly compared through
 * their dump, so the order of members counts as well as their values.
 */
#include "toolkit/json_read.h"

#include <gtest/gtest.h>

#include <string>

namespace pemmo {
namespace {

using jsonread::Json;

// Arrays inside one another and nothing else: a depth of 2 gives "[[]]", so the text is twice as
// many bytes as it has levels.
std::string nested(int depth)
{
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

TEST(JsonRead, RefusesTextsPastTheLimitsAsUnreadable)
{
    // Depth counts objects and arrays alike, so 70 arrays within an object make 71 levels. The
    // million-level text is 2,000,000 bytes, under its raised size limit, which leaves depth as
    // the ground for refusing it. Trailing space counts towards the size: "[1,2] " is 6 bytes
    // against 5.
    const struct {
        const char* what;
        std::string text;
        jsonread::Limits limits;
        bool readable;
    } cases[] = {
        { "64 levels", nested(64), {}, true },
        { "65 levels", nested(65), {}, false },
        { "a stack-breaking depth", nested(1'000'000), { .maxBytes = 4'000'000 }, false },
        { "deep inside an object", R"({"a":)" + nested(70) + "}", {}, false },
        { "at the size limit", "[1,2]", { .maxBytes = 5 }, true },
        { "over the size limit", "[1,2] ", { .maxBytes = 5 }, false },
        { "not JSON", "{\"a\":", {}, false },
        { "a number past a double", "1e999", {}, false },
        { "invalid UTF-8", "\"\xff\"", {}, false },
        { "empty", "", {}, false },
    };
    for (const auto& c : cases) {
        const Result<Json> json = jsonread::parse(c.text, c.limits);
        EXPECT_EQ(json.isOk(), c.readable) << c.what;
        if (!json.isOk()) {
            EXPECT_EQ(json.failure().code, jsonread::unreadable) << c.what;
            EXPECT_FALSE(json.failure().message.empty()) << c.what;
        }
    }
}

TEST(JsonRead, ReadsValuesAndKeepsKeyOrder)
{
    // The last number is the largest unsigned 64-bit value; read as a double or a signed integer
    // it would not be dumped with the same digits.
    const auto json = jsonread::parse(R"({"z":1,"a":[true,null,"x",-2,1.5],"m":{"k":18446744073709551615}})");
    ASSERT_TRUE(json.isOk());
    EXPECT_EQ(json->dump(), R"({"z":1,"a":[true,null,"x",-2,1.5],"m":{"k":18446744073709551615}})");
}

TEST(JsonRead, RepeatedKeysKeepTheFirstPlaceAndTheLastValue)
{
    const auto json = jsonread::parse(R"({"b":1,"a":2,"b":3,"c":{"x":1,"x":[2]},"a":4})");
    ASSERT_TRUE(json.isOk());
    EXPECT_EQ(json->dump(), R"({"b":3,"a":4,"c":{"x":[2]}})");
}

TEST(JsonRead, ReadsLargeObjects)
{
    std::string text = "{";
    constexpr int keys = 40'000;
    // Keys run downwards from k39999 to k0, so a reader that sorted them would put k0 first. The
    // last one, 0, closes the object instead of adding a comma.
    for (int i = keys - 1; i >= 0; --i)
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + (i ? "," : "}");
    const auto json = jsonread::parse(text);
    ASSERT_TRUE(json.isOk());
    ASSERT_EQ(json->size(), std::size_t { keys });
    EXPECT_EQ(json->begin().key(), "k39999");
    EXPECT_EQ(jsonread::intOr(*json, "k123", -1), 123);
}

TEST(JsonRead, WholeMembersAreWhatReadsBeforeTheDamage)
{
    struct Case {
        std::string text;
        const char* members;
    };
    // A member counts only once its value is complete: the unclosed array, the cut-off literal and
    // the value nested too deep are all dropped, and what came before them stays. A text whose top
    // level is no object gives an empty one.
    const Case cases[] = {
        { R"({"a":1,"b":[2,3]})", R"({"a":1,"b":[2,3]})" },
        { R"({"a":1,"b":[2,3)", R"({"a":1})" },
        { R"({"a":1,"b":{"c":2}},"d")", R"({"a":1,"b":{"c":2}})" },
        { R"({"a":1,"a":2,"b")", R"({"a":2})" },
        { R"({"a":1} trailing)", R"({"a":1})" },
        { R"({"a":1,"b":)" + nested(100) + "}", R"({"a":1})" },
        { R"({"a":1,"b":tru)", R"({"a":1})" },
        { "[1, 2]", "{}" },
        { "", "{}" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsonread::wholeMembers(c.text).dump(), c.members) << c.text;
}

TEST(JsonRead, IntInTakesOnlyNumbersWithinItsRange)
{
    // A fraction is cut, not rounded: 7.9 gives 7. The "big" value is 2^63, one more than a signed
    // 64-bit integer holds, so it must be refused before any conversion.
    const auto json = jsonread::parse(R"({"ok":5,"low":-1,"high":11,"real":7.9,"text":"5","huge":1e300,"big":9223372036854775808})");
    ASSERT_TRUE(json.isOk());
    const struct {
        const char* key;
        std::optional<std::int64_t> expected;
    } cases[] = {
        { "ok", 5 }, { "low", std::nullopt }, { "high", std::nullopt }, { "real", 7 },
        { "text", std::nullopt }, { "huge", std::nullopt }, { "big", std::nullopt }, { "missing", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonread::intIn(*json, c.key, 0, 10), c.expected) << c.key;
}

}
}
