/*
 * Checks the built sound assets against the code that plays them: the index and recipes are read
 * from the build tree, parsed into one book, and then followed outwards. Recipes must name parts
 * that can play, gestures must exist and lead to known events, and every take the index promises
 * must be a file. A mismatch between data and code shows up here, not as a silent pet.
 */
#include "pet/core/eye_gesture.h"
#include "pet/sound/sound_book.h"
#include "pet/sound/sounds.h"
#include "pet/sound/voice.h"
#include "tests/build_paths.h"
#include "toolkit/asset_bundle.h"

#include <QFile>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

// Our own sound files, as the build synthesises them into the build tree.
class SoundAssetsTest : public testing::Test {
protected:
    void SetUp() override
    {
        const AssetBundle assets(PEMMO_BINARY_DIR);
        const auto index = assets.read(SoundBook::indexAsset);
        const auto recipes = assets.read(SoundBook::recipesAsset);
        // Without built assets there is nothing to judge, so the tests are skipped; assets that
        // are present but do not parse are a failure.
        if (!index || !recipes)
            GTEST_SKIP() << "the sound assets are not built (target sound_assets)";
        auto book = SoundBook::parse(index->toStdString(), recipes->toStdString());
        ASSERT_TRUE(book.isOk()) << book.failure().message;
        m_book = book.value();
    }

    // Serves the default events and each voice's own alike; the owner only tells them apart in the
    // messages.
    void expectPlayable(const SoundEvents& events, const std::string& owner) const
    {
        for (const auto& [event, recipes] : events) {
            EXPECT_FALSE(recipes.empty()) << owner << " " << event;
            for (const SoundRecipe& recipe : recipes) {
                EXPECT_GT(recipe.weight, 0) << owner << " " << event;
                for (const std::string& part : recipe.parts) {
                    EXPECT_TRUE(m_book.canPlay(part)) << owner << " " << event << " " << part;
                    // A spoken part names a value of an enum and not a file, so its name must also
                    // be one the code knows.
                    const SoundPart parsed = SoundPart::of(part);
                    if (parsed.kind == 'v') {
                        EXPECT_TRUE(enumNamed<Utter>(parsed.name)) << part;
                    }
                }
            }
        }
    }

    SoundBook m_book;
};

TEST_F(SoundAssetsTest, EveryRecipeCanPlay)
{
    expectPlayable(m_book.events, "default");
    for (const SoundVoice& voice : m_book.voices)
        expectPlayable(voice.events, voice.name);
    // Events expected to sound for a style: each needs at least one playable recipe, or pick
    // returns nothing.
    for (const char* event : { "tap", "poke", "stroke", "pickup", "toss", "fling", "nap", "wake", "say", "gift",
             "note", "milestone", "found" })
        EXPECT_TRUE(m_book.pick(event, "chick", 0.5)) << event;
}

TEST_F(SoundAssetsTest, GesturesAreRealAndSoundAsKnownEvents)
{
    for (const auto& [gesture, event] : m_book.gestures) {
        EXPECT_TRUE(enumNamed<EyeGesture>(gesture)) << gesture;
        EXPECT_TRUE(m_book.events.contains(event)) << gesture << " -> " << event;
    }
    // A quiet gesture missing from the gesture map would have no sound to quieten, so such an
    // entry points to a misspelt name.
    for (const std::string& gesture : m_book.quietGestures)
        EXPECT_TRUE(m_book.gestures.contains(gesture)) << gesture;
}

TEST_F(SoundAssetsTest, EveryTakeIsAFile)
{
    const AssetBundle assets(PEMMO_BINARY_DIR);
    for (const auto& [sample, takes] : m_book.takes) {
        EXPECT_GT(takes, 0) << sample;
        // Takes are numbered from 0, so a sample with 2 takes needs the files ending in _0 and _1.
        for (int take = 0; take < takes; ++take) {
            const std::string name = "assets/sounds/" + sample + "_" + std::to_string(take) + Sounds::sampleExtension;
            const auto bytes = assets.read(name);
            // Stops the test here, as the checks below dereference the result.
            ASSERT_TRUE(bytes) << name;
            EXPECT_TRUE(bytes->startsWith("RIFF")) << name;
            // RIFF is the container mark of a WAV file; the size floor catches a file that has its
            // header and hardly any sound.
            EXPECT_GT(bytes->size(), 1000) << name;
        }
    }
}

}
}
