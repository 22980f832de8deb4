/*
 * Holds the table of mood profiles to its exact rows, so that a changed number has to be changed
 * here as well, and checks what a number outside the enum gets.
 */
#include "pet/core/mood_profile.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(MoodProfile, RowsOfEveryMood)
{
    struct Case {
        EyeMood mood;
        MoodProfile profile;
    };
    // Ten moods, one row each. The fields are filled by position, so reordering the members of
    // MoodProfile would shift these numbers without a word.
    const Case cases[] = {
        { EyeMood::asleep, { 1.0, 3.0, 0.15, 0.3, 14, MouthShape::flat } },
        { EyeMood::groggy, { 0.46, 1.6, 0.6, 0.55, 8, MouthShape::flat } },
        { EyeMood::dreamy, { 0.22, 1.3, 0.8, 0.7, 9, MouthShape::smile } },
        { EyeMood::alert, { 0.0, 1.0, 1.0, 1.0, 7, MouthShape::flat } },
        { EyeMood::relaxed, { 0.1, 1.2, 0.9, 0.85, 8, MouthShape::smile } },
        { EyeMood::excited, { 0.0, 0.7, 1.15, 1.4, 4, MouthShape::smile } },
        { EyeMood::squinting, { 0.34, 0.85, 0.85, 1.0, 7, MouthShape::flat } },
        { EyeMood::cold, { 0.18, 0.8, 0.7, 1.1, 5, MouthShape::frown } },
        { EyeMood::gloomy, { 0.26, 1.25, 0.75, 0.8, 9, MouthShape::frown } },
        { EyeMood::spooked, { 0.0, 0.6, 1.2, 1.6, 4, MouthShape::oh } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoodProfile::of(c.mood), c.profile) << enumText(c.mood);
}

TEST(MoodProfile, UnknownMoodGetsTheAlertRow)
{
    // An enum class can hold a number that has no enumerator, so the lookup needs an answer for
    // 200 too.
    EXPECT_EQ(MoodProfile::of(static_cast<EyeMood>(200)), MoodProfile::of(EyeMood::alert));
}

}
}
