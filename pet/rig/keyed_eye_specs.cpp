/*
 * Shapes an eye by starting from the base contours and adding weighted differences towards key
 * shapes, first for the blink and then for the motif. Since both differences are taken from the
 * base, they add up instead of one replacing the other. The channel set is built from the same
 * spec, so gaze and size channels are listed only when a layer uses them.
 */
#include "pet/rig/keyed_eye_specs.h"

#include "pet/core/pose.h"
#include "pet/rig/pose_figures.h"
#include "toolkit/numbers.h"

#include <cmath>

namespace pemmo {

namespace {

// Adds, to every number of `out`, from + (to - from) x - base.
void addDelta(KeyShape& out, const KeyShape& base, const KeyShape& from, const KeyShape& to, double x)
{
    // With base 2, from 4, to 6 and x 0.5, the blend is 5 and 3 is added to out.
    for (std::size_t c = 0; c < out.contours.size(); ++c) {
        for (std::size_t i = 0; i < out.contours[c].size(); ++i) {
            const double f = from.contours[c][i];
            out.contours[c][i] += f + (to.contours[c][i] - f) * x - base.contours[c][i];
        }
    }
}

}

void evaluateKeyedEye(const KeyedEyeSpec& spec, const Pose& pose, bool left, KeyShape& out)
{
    // The spec's base must be set, as it is read without a test.
    const KeyShape& base = *spec.base;
    out = base;
    const double c = finiteOr(PoseFigures(pose).eyeClose(left ? Side::left : Side::right), 0.0);
    if (c > 0 && !spec.blinkKeys.empty()) {
        const KeyShape* previous = &base;
        double previousAmount = 0;
        bool placed = false;
        // Keys must be sorted by rising close, because the first one at or above c ends the
        // search. With keys at 0.5 and 1.0, a c of 0.75 lands halfway between their shapes; below
        // 0.5 the blend starts from the base.
        for (const BlinkKey& key : spec.blinkKeys) {
            if (key.close >= c) {
                const double span = key.close - previousAmount;
                addDelta(out, base, *previous, *key.shape, span > 0 ? (c - previousAmount) / span : 1.0);
                placed = true;
                break;
            }
            previous = key.shape;
            previousAmount = key.close;
        }
        // Closing further than the last key holds that key's shape.
        if (!placed)
            addDelta(out, base, *previous, *previous, 1);
    }
    const double m = clampTo(finiteOr(pose[Channel::eyeMotif], 0.0), 0.0, 1.0);
    if (m > 0) {
        const EyeSwap motif = PoseFigures(pose).eyeFigure();
        for (const MotifKey& key : spec.motifKeys) {
            // The first key for the motif wins; a motif without a key leaves the shape as the
            // blink made it.
            if (key.motif == motif && motif != EyeSwap::none) {
                addDelta(out, base, base, *key.shape, m);
                break;
            }
        }
    }
}

ChannelSet keyedEyeChannels(const KeyedEyeSpec& spec, bool left)
{
    ChannelSet set;
    // Closing, width, height and caret are taken for this eye's side only, so a change to the
    // other eye's channels isn't listed here.
    for (const Channel c : { left ? Channel::eyeCloseLeft : Channel::eyeCloseRight, Channel::eyeMotif,
             left ? Channel::eyeWidthLeft : Channel::eyeWidthRight,
             left ? Channel::eyeHeightLeft : Channel::eyeHeightRight, Channel::eyeSquash, Channel::eyeTilt,
             left ? Channel::eyeCaretLeft : Channel::eyeCaretRight })
        set.set(indexOf(c));
    bool gaze = false;
    bool pupil = false;
    bool iris = false;
    // One layer is enough to bring in a group of channels.
    for (const KeyLayer& layer : spec.layers) {
        gaze = gaze || layer.followsGaze;
        pupil = pupil || layer.sizing == Sizing::pupil;
        iris = iris || layer.sizing == Sizing::iris;
    }
    if (gaze) {
        for (const Channel c : { Channel::gazeX, Channel::gazeY, Channel::gazeWeight, Channel::gazeCross })
            set.set(indexOf(c));
    }
    if (pupil)
        set.set(indexOf(Channel::pupilScale));
    if (iris)
        set.set(indexOf(Channel::irisScale));
    return set;
}

}
