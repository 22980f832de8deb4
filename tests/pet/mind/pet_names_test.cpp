/*
 * Checks how pet names are tidied, judged and stored. A name is reduced to a squashed form, with
 * lower case, plain Latin letters and no repeats, and compared in that form with word lists that
 * must be written the same way. Names loaded from the preferences pass through the same judgement,
 * and a pet whose name is refused goes by the label of its style. Part of the state is shared
 * across the process, so tests that touch it reset it.
 */
#include "pet/mind/name_words.h"
#include "pet/mind/pet_names.h"
#include "pet/style/style_name.h"
#include "toolkit/prefs_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

constexpr std::string_view lettersOnly = "Letters only, please (spaces, apostrophes and hyphens are fine).";
constexpr std::string_view notAllowed = "That name isn't allowed. Try something kind.";

TEST(PetNames, TidiesAndSquashes)
{
    // Tidying trims the ends and turns each run of white space into one space, but leaves upper
    // and lower case alone.
    EXPECT_EQ(PetNames::tidy("  Sir \t  Pounce\n "), "Sir Pounce");
    EXPECT_EQ(PetNames::tidy(""), "");
    struct Case {
        std::string_view text;
        std::string_view squashed;
    };
    // Characters that are not letters go first and repeats are merged afterwards: "d1a2a3m"
    // becomes "daam" and then "dam". In the same way ß turns into a double s, which merges into
    // one.
    const Case cases[] = {
        { "Dämn", "damn" },
        { "Daaamn", "damn" },
        { "Poop", "pop" },
        { "Crappy", "crapy" },
        { "D a-m'n", "damn" },
        { "d1a2a3m", "dam" },
        // Cyrillic and Greek look-alikes read as Latin letters.
        { "Рорсоrn", "popcorn" },
        { "ΚΑΤ", "kat" },
        { "Straße", "strase" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PetNames::squash(c.text), c.squashed) << c.text;
}

TEST(PetNames, RefusesWhatTheFilterCatches)
{
    struct Case {
        std::string_view name;
        std::optional<std::string_view> refusal;
    };
    // The allowed names include ones that merely contain letters resembling a refused word, so a
    // list entry that matches too widely fails here. Length is limited to 20: the alphabet up to t
    // passes, up to u does not. Because repeats merge, "Pop" and "Poop" have the same squashed
    // form and share one result.
    const Case cases[] = {
        { "  Biscuit   Crumb ", std::nullopt },
        { "O'Brien-Smith", std::nullopt },
        { "Zoë", std::nullopt },
        { "Crappy", std::nullopt },
        { "Jasper", std::nullopt },
        { "Peacock", std::nullopt },
        { "Scotty", std::nullopt },
        { "Anaïs", std::nullopt },
        { "Nigeria", std::nullopt },
        { "Matilda", std::nullopt },
        { "Dickens", std::nullopt },
        { "Grape", std::nullopt },
        { "Pistachio", std::nullopt },
        { "Priya", std::nullopt },
        { "Tamizh Selvi", std::nullopt },
        { "", "Give it a name first." },
        { "   ", "Give it a name first." },
        { "Abcdefghijklmnopqrstu", "Up to 20 letters." },
        { "Abcdefghijklmnopqrst", std::nullopt },
        { "R2D2", lettersOnly },
        { "Kitty 🐱", lettersOnly },
        { "Mr. Paws", lettersOnly },
        { "Dämn", notAllowed },
        { "Daaamn", notAllowed },
        { "Fartface", notAllowed },
        { "Mr Turd", notAllowed },
        { "Crap", notAllowed },
        { "Big Crap", notAllowed },
        { "Crap-o", notAllowed },
        { "Pop", notAllowed },
        { "Poop", notAllowed },
        { "Mike Hunt", notAllowed },
        { "Ben Dover", notAllowed },
        { "Bum", notAllowed },
        // Look-alike letters from other scripts do not get past the lists.
        { "Сrар", notAllowed },
        { "Dαmn", notAllowed },
        { "Chutiya", notAllowed },
        { "Punda", notAllowed },
    };
    for (const Case& c : cases) {
        // An empty optional means the name is accepted; otherwise it holds the message to show.
        // Comparing the text also checks which rule answered.
        const auto refusal = PetNames::refusal(c.name);
        if (c.refusal)
            EXPECT_EQ(refusal, std::string(*c.refusal)) << c.name;
        else
            EXPECT_FALSE(refusal) << c.name << ": " << refusal.value_or("");
    }
}

TEST(PetNames, WordListsAreWrittenSquashed)
{
    // Names are squashed before they are compared, so an entry with a capital or a doubled letter
    // could not match anything. The sizes are pinned too, so adding or removing a word means
    // changing the number below.
    const auto check = [](const auto& list, std::size_t size) {
        EXPECT_EQ(list.size(), size);
        for (const std::string_view entry : list)
            EXPECT_EQ(PetNames::squash(entry), entry) << entry;
    };
    check(namewords::stems, 114);
    check(namewords::phrases, 34);
    check(namewords::shortWords, 43);
}

// Gives each test an empty preferences file in a temporary directory of its own.
class PetNamesStore : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        auto opened = PrefsStore::open(m_dir.filePath("prefs.sqlite"));
        ASSERT_TRUE(opened.isOk());
        m_store = std::move(opened).value();
        // The reset is static and clears names shared by the process. It runs before and after
        // each test, so no names leak in or out, whatever order the tests run in.
        PetNames::reset();
    }
    void TearDown() override { PetNames::reset(); }

    // Declared before the store, so it is destroyed after it: the database closes before its
    // directory is deleted.
    QTemporaryDir m_dir;
    std::unique_ptr<PrefsStore> m_store;
};

TEST_F(PetNamesStore, LoadsAcceptableNamesOnly)
{
    PetNames names;
    // Of the four entries, the refused name and the number are dropped without harming the others.
    ASSERT_TRUE(m_store->put("pet_names", std::string(R"({"chick2":"Pip","googly":"Crap","pixel":7,"cartoon":"Sir  Wobble"})")));
    names.load(m_store.get());
    // The double space survives: loading judges a name but does not tidy it.
    const std::map<std::string, std::string> expected { { "chick2", "Pip" }, { "cartoon", "Sir  Wobble" } };
    EXPECT_EQ(names.names(), expected);
    EXPECT_EQ(names.of(EyeStyle::chick2), "Pip");
    EXPECT_EQ(stylename::petName(names, EyeStyle::chick2), "Pip");
    // A refused name was dropped: the pet goes by its style's label.
    EXPECT_EQ(stylename::petName(names, EyeStyle::googly), std::string(styleLabel(EyeStyle::googly)));
}

TEST_F(PetNamesStore, BadOrMissingTextKeepsOrEmptiesTheNames)
{
    PetNames names;
    ASSERT_TRUE(m_store->put("pet_names", std::string(R"({"chick2":"Pip"})")));
    names.load(m_store.get());
    // With no store there is nothing to learn, so the names already held are kept. A missing key
    // is treated the same way further down.
    names.load(nullptr);
    EXPECT_EQ(names.names().size(), 1u);
    ASSERT_TRUE(m_store->remove("pet_names"));
    names.load(m_store.get());
    EXPECT_EQ(names.names().size(), 1u);
    // Text that is present but is not a JSON object counts as an answer, unlike a missing key, and
    // leaves no names.
    for (const std::string text : { "not json", "[\"Pip\"]", "" }) {
        ASSERT_TRUE(m_store->put("pet_names", text));
        names.load(m_store.get());
        EXPECT_TRUE(names.names().empty()) << text;
    }
}

TEST(StyleName, CustomShapesGoByTheirName)
{
    EXPECT_EQ(stylename::displayLabel(EyeStyle::custom, "  Blob "), "Blob");
    // A custom shape whose name is blank after tidying falls back to "Yours", the same as when no
    // name is given.
    EXPECT_EQ(stylename::displayLabel(EyeStyle::custom, "  "), "Yours");
    EXPECT_EQ(stylename::displayLabel(EyeStyle::custom), "Yours");
    // Only the custom style uses the given name; a built-in style ignores it and keeps its own
    // label.
    EXPECT_EQ(stylename::displayLabel(EyeStyle::pixel, "Blob"), std::string(styleLabel(EyeStyle::pixel)));
    // The shorter `petName` below takes no names object and reads the shared ones, so these must
    // be empty for the shape's own name to show.
    PetNames::reset();
    EXPECT_EQ(stylename::petName(EyeStyle::custom, "Blob"), "Blob");
}

}
}
