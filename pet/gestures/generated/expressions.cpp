/*
 * Plays an expression from tables: a gesture picks a row of steps in one of two keyframe books,
 * and each step works out a value with a small stack formula. The value goes to a channel, a named
 * slot or the wardrobe, or decides whether the steps after it are skipped. Formulas share one
 * moment whose slots carry values from step to step, so the order of steps matters. Separately, a
 * table built at compile time holds the channels that gestures need and answers whether a gesture
 * can be played with a given set.
 */
#include "pet/gestures/generated/expressions.h"

#include "pet/core/pose.h"
#include "pet/gestures/generated/keyframe_books.h"
#include "pet/gestures/gesture_def.h"
#include "toolkit/curves.h"
#include "toolkit/numbers.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace pemmo {

namespace {

using keyframes::Node;
using keyframes::Op;
using keyframes::PackedStep;
using keyframes::Sides;
using keyframes::Write;

// The first gesture of the second keyframe book.
constexpr int secondBookStart = static_cast<int>(EyeGesture::scream);

// Everything a formula reads at one moment of one play.
struct Moment {
    double t = 0;
    double intensity = 1;
    double tempo = 1;
    double side = 1;
    double duration = 1;
    // Filled by let steps and read by the formulas of later steps. They start at zero each time an
    // expression is applied, so nothing carries over from one frame to the next.
    std::array<double, keyframes::slotCount> named {};
};

// Runs a formula in postfix order: a node takes its operands from the stack and pushes its result,
// and the last value on top is the answer. An empty formula gives 0.
double evaluate(std::span<const Node> nodes, const Moment& at)
{
    std::array<double, keyframes::exprCapacity> stack {};
    std::size_t top = 0;
    // An empty stack yields 0, so a formula short of operands still ends with a value.
    const auto take = [&] { return top > 0 ? stack[--top] : 0.0; };
    for (const Node& node : nodes) {
        double value = 0;
        switch (node.op) {
        case Op::constant: value = node.k; break;
        case Op::moment: value = at.t; break;
        case Op::angle: value = keyframes::pi * at.t; break;
        case Op::intensity: value = at.intensity; break;
        case Op::tempo: value = at.tempo; break;
        case Op::side: value = at.side; break;
        case Op::duration: value = at.duration; break;
        case Op::slot: value = at.named[static_cast<std::size_t>(node.k)]; break;
        // The right operand was pushed last and comes off first. It is taken in a statement of its
        // own to fix the order: 6, 2, div takes 2, then 6, and gives 3.
        case Op::add: { const double r = take(); value = take() + r; break; }
        case Op::sub: { const double r = take(); value = take() - r; break; }
        case Op::mul: { const double r = take(); value = take() * r; break; }
        case Op::div: { const double r = take(); value = take() / r; break; }
        case Op::min: { const double r = take(); value = std::min(take(), r); break; }
        case Op::max: { const double r = take(); value = std::max(take(), r); break; }
        case Op::pow: { const double r = take(); value = std::pow(take(), r); break; }
        case Op::less: { const double r = take(); value = take() < r ? 1.0 : 0.0; break; }
        case Op::notLess: { const double r = take(); value = take() >= r ? 1.0 : 0.0; break; }
        // Both branches are already computed when the choice is made. The condition lies deepest:
        // 1, 5, 9 gives 5, and 0, 5, 9 gives 9.
        case Op::choose: {
            const double otherwise = take();
            const double then = take();
            value = take() > 0 ? then : otherwise;
            break;
        }
        case Op::sin: value = std::sin(take()); break;
        case Op::cos: value = std::cos(take()); break;
        case Op::abs: value = std::abs(take()); break;
        case Op::exp: value = std::exp(take()); break;
        case Op::clamp01: value = clampTo(take(), 0.0, 1.0); break;
        case Op::smooth: value = smoothstep(take()); break;
        case Op::clamp: {
            const double hi = take();
            const double lo = take();
            value = clampTo(take(), lo, hi);
            break;
        }
        case Op::hump: value = curves::hump(take()); break;
        case Op::snap: value = curves::snap(take()); break;
        case Op::blink: value = curves::blink(take()); break;
        // The curves with settings take the input first in the formula and the settings after it,
        // so here fall comes off before rise.
        case Op::hold: {
            const double fall = take();
            const double rise = take();
            value = curves::hold(take(), rise, fall);
            break;
        }
        case Op::pop: {
            const double release = take();
            const double attack = take();
            value = curves::pop(take(), attack, release);
            break;
        }
        case Op::tremor: {
            const double seconds = take();
            value = curves::tremor(take(), seconds);
            break;
        }
        }
        // A value that finds the stack full is dropped instead of being written past its end.
        if (top < stack.size())
            stack[top++] = value;
    }
    return top > 0 ? stack[top - 1] : 0.0;
}

// The one or two channels a step writes for this play's side.
struct Written {
    std::array<Channel, 2> channels {};
    int count = 0;
};

// Turns the step's channel and its partner into the ones to write. Where the count is 1, the
// second entry is only filler and must not be read. With side -1, favoured picks the partner and
// other picks the step's own channel.
Written channelsOf(const PackedStep& step, double side)
{
    const Channel left = step.channel;
    const Channel right = keyframes::partnerOf(step.channel);
    switch (step.sides) {
    case Sides::one: return { { left, left }, 1 };
    case Sides::both: return { { left, right }, 2 };
    case Sides::favoured: return { { side > 0 ? left : right, left }, 1 };
    case Sides::other: return { { side > 0 ? right : left, left }, 1 };
    }
    return {};
}

void write(Pose& pose, const PackedStep& step, Channel channel, double value)
{
    switch (step.write) {
    case Write::set: pose.set(channel, value); break;
    case Write::add: pose.add(channel, value); break;
    case Write::atLeast: pose.atLeast(channel, value); break;
    case Write::atMost: pose.atMost(channel, value); break;
    case Write::merge: pose.merge(channel, value); break;
    case Write::lower: pose.lower(channel, value); break;
    case Write::show: pose.show(channel, step.extra, value); break;
    // The run loop handles these three itself, as they write no channel.
    case Write::let:
    case Write::wear:
    case Write::skipUnless:
        break;
    }
}

// Applies the steps of a row in order. A step can build on the slots and pose values left by those
// before it, so reordering a row can change the result.
void run(const keyframes::Book& book, const keyframes::PackedRow& row, Pose& pose, Moment& at)
{
    const auto steps = book.steps.subspan(row.first, row.size);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const PackedStep& step = steps[i];
        const double value = evaluate(book.nodes.subspan(step.first, step.size), at);
        switch (step.write) {
        case Write::let:
            // For a let step, extra is the slot to fill; for skipUnless it is a number of steps,
            // and for wear it names what is worn.
            at.named[static_cast<std::size_t>(step.extra)] = value;
            break;
        case Write::skipUnless:
            // Written as a negation so that a NaN skips too. With extra 2 at step 3, i becomes 5
            // and the loop goes on at step 6, leaving out 4 and 5.
            if (!(value > 0))
                i += static_cast<std::size_t>(step.extra);
            break;
        case Write::wear:
            pose.wardrobe().add(step.extra, value);
            break;
        case Write::set:
        case Write::add:
        case Write::atLeast:
        case Write::atMost:
        case Write::merge:
        case Write::lower:
        case Write::show: {
            const Written written = channelsOf(step, at.side);
            for (int c = 0; c < written.count; ++c)
                write(pose, step, written.channels[static_cast<std::size_t>(c)], value);
            break;
        }
        }
    }
}

// The channels each gesture needs, grouped as they are alike.
struct NeedGroup {
    std::uint64_t channels = 0;
    // The largest group below fills all 13 places, so a longer one needs a larger array.
    std::array<EyeGesture, 13> gestures {};
    int count = 0;

    constexpr NeedGroup(std::initializer_list<Channel> needed, std::initializer_list<EyeGesture> members)
    {
        // Each channel takes the bit of its index in a 64-bit mask, so an index must stay below
        // 64.
        for (const Channel channel : needed)
            channels |= std::uint64_t { 1 } << indexOf(channel);
        for (const EyeGesture gesture : members)
            gestures[static_cast<std::size_t>(count++)] = gesture;
    }
};

// Unfolds the groups into one mask per gesture, found by the gesture's number. A gesture in no
// group keeps an empty mask, which counts as needing nothing.
constexpr auto requiredChannels = [] {
    using enum EyeGesture;
    using C = Channel;
    const NeedGroup groups[] = {
        { { C::eyeCloseLeft, C::eyeCloseRight }, { blink, doubleBlink, slowBlink, peek, flinch, content, bored, hide, halfWake } },
        { { C::eyeCloseLeft }, { winkLeft } },
        { { C::eyeCloseRight }, { winkRight } },
        { { C::eyeHeightLeft, C::eyeHeightRight }, { squint } },
        { { C::eyeWidthLeft, C::eyeWidthRight }, { remFlicker } },
        { { C::mouthShape }, { yawn, happy, cheeky, snore, snort, mumble, dreamSmile, sleepGiggle, dreamFrown, sniffle, whimper, chew, lipSmack } },
        { { C::gazeX, C::gazeWeight }, { dartLeft, dartRight, glanceAway, scanSuspicious, lockOn, confused, sideEye } },
        { { C::gazeY, C::gazeWeight }, { dartUp } },
        { { C::gazeX, C::gazeY, C::gazeWeight }, { rollEyes, thinking, curious } },
        { { C::gazeX, C::gazeWeight, C::gazeCross }, { crossEyed } },
        { { C::gazeX, C::gazeY, C::headTilt }, { dizzySpiral } },
        { { C::gazeX, C::blush }, { bashful } },
        { { C::gazeX, C::gazeWeight, C::mouthShape }, { smug } },
        { { C::eyeCloseLeft, C::eyeCloseRight, C::pupilScale }, { wideSurprise, startle } },
        { { C::pupilScale }, { dilateBreath } },
        { { C::pupilScale, C::mouthShape }, { scream } },
        { { C::pupilScale, C::browAmount, C::browAngle }, { pleading } },
        { { C::irisMotif }, { loveStruck, sparkleExcited } },
        { { C::eyeMotif }, { smitten, starryEyed } },
        { { C::browAmount, C::browAngle }, { angryGlare } },
        { { C::browAmount, C::browAngle, C::mouthShape }, { grumpy } },
        { { C::eyeCloseLeft, C::eyeCloseRight, C::eyeTilt }, { sadDroop } },
        { { C::eyeCloseLeft, C::eyeCloseRight, C::mouthShape }, { laugh, sneeze, giggle, shocked, scared, disgusted } },
        { { C::eyeHeightLeft, C::eyeHeightRight, C::mouthShape }, { zany } },
        { { C::bodyOffsetX }, { shiver } },
        { { C::headTilt, C::bodyOffsetX }, { headShake } },
        { { C::bodyOffsetY }, { nod, beatBob, deepBreath, deepSigh, contentSigh, sleepTwitch, dreamFly } },
        { { C::headTilt }, { sleepShift, nuzzle } },
        { { C::faceScale }, { sleepStretch, curlUp } },
        { { C::armRight }, { wave } },
        { { C::armLeft, C::armRight, C::shoulder }, { shrug } },
        { { C::legLeft, C::legRight }, { walk, paddle } },
        { { C::tail }, { tailFlick } },
        { { C::earLeft, C::earRight }, { earTwitch } },
        { { C::props }, { party, coolShades, regal } },
        { { C::emote }, { mindBlown } },
        { { C::wish }, { wish } },
    };
    std::array<std::uint64_t, eyeGestureCount> masks {};
    std::array<bool, eyeGestureCount> listed {};
    for (const NeedGroup& group : groups) {
        for (int i = 0; i < group.count; ++i) {
            const auto at = static_cast<std::size_t>(group.gestures[static_cast<std::size_t>(i)]);
            // The table is computed at compile time, where reaching a throw stops the build; a
            // second listing can therefore not silently replace the first mask.
            if (listed[at])
                throw "a gesture is listed twice";
            listed[at] = true;
            masks[at] = group.channels;
        }
    }
    return masks;
}();

}

// Finds the gesture's row, gathers the inputs for its formulas and runs it on the pose. A gesture
// out of range or without a matching row leaves the pose as it was.
void applyExpression(EyeGesture gesture, Pose& pose, const ExpressionVariation& variation, double t)
{
    const int index = static_cast<int>(gesture);
    if (index < 0 || index >= eyeGestureCount)
        return;
    const bool second = index >= secondBookStart;
    const keyframes::Book book = second ? keyframes::screamToNuzzle() : keyframes::blinkToBashful();
    // The second book counts its rows from scream, so the gesture two after scream is row 2 there.
    const auto rowIndex = static_cast<std::size_t>(second ? index - secondBookStart : index);
    // Rows are found by position, so they must follow the order of the enum; the gesture stored in
    // the row confirms the match.
    if (rowIndex >= book.rows.size() || book.rows[rowIndex].gesture != gesture)
        return;

    Moment at;
    at.t = clampTo(finiteOr(t, 0.0), 0.0, 1.0);
    at.intensity = finiteOr(variation.intensity, 1.0);
    at.tempo = finiteOr(variation.tempo, 1.0);
    // Side is reduced to 1 or -1, with 0 counting as 1, so favoured and other pick opposite sides.
    at.side = variation.side < 0 ? -1.0 : 1.0;
    at.duration = gestureDef(gesture).durationS;
    run(book, book.rows[rowIndex], pose, at);
}

ChannelSet expressionRequires(EyeGesture gesture)
{
    const auto index = static_cast<std::size_t>(gesture);
    // A negative gesture value turns into a huge unsigned index, so this one test covers both
    // ends.
    if (index >= requiredChannels.size())
        return {};
    return ChannelSet { requiredChannels[index] };
}

namespace capability {

bool playableWith(EyeGesture gesture, const ChannelSet& channels)
{
    const ChannelSet required = expressionRequires(gesture);
    // What remains are the needed channels that are absent. With only eyeCloseLeft at hand,
    // winkLeft leaves none and may play, while blink still lacks eyeCloseRight.
    return (required & ~channels).none();
}

}

}
