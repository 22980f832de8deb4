/*
 * Keeps one constant row of face settings per mood and hands it out by the mood's index. The rows
 * carry no mood of their own, so their order alone ties them to the enumeration.
 */
#include "pet/core/mood_profile.h"

#include <array>
#include <cstddef>

namespace pemmo {
namespace {

// Rows in EyeMood order.
constexpr std::array<MoodProfile, eyeMoodCount> moodProfiles { {
    { 1.0, 3.0, 0.15, 0.3, 14, MouthShape::flat }, // asleep
    { 0.46, 1.6, 0.6, 0.55, 8, MouthShape::flat }, // groggy
    { 0.0, 1.0, 1.0, 1.0, 7, MouthShape::flat }, // alert
    { 0.1, 1.2, 0.9, 0.85, 8, MouthShape::smile }, // relaxed
    { 0.0, 0.7, 1.15, 1.4, 4, MouthShape::smile }, // excited
    { 0.34, 0.85, 0.85, 1.0, 7, MouthShape::flat }, // squinting
    { 0.18, 0.8, 0.7, 1.1, 5, MouthShape::frown }, // cold
    { 0.26, 1.25, 0.75, 0.8, 9, MouthShape::frown }, // gloomy
    { 0.0, 0.6, 1.2, 1.6, 4, MouthShape::oh }, // spooked
    { 0.22, 1.3, 0.8, 0.7, 9, MouthShape::smile }, // dreamy
} };

}

const MoodProfile& MoodProfile::of(EyeMood mood)
{
    const auto index = static_cast<std::size_t>(mood);
    // A value outside the enumeration, 10 or more, gets the alert row. The reference points into
    // the constant table and stays valid for the whole run.
    return index < moodProfiles.size() ? moodProfiles[index]
                                       : moodProfiles[static_cast<std::size_t>(EyeMood::alert)];
}

}
