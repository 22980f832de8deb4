#pragma once

#include "pet/core/channel.h"
#include "pet/core/emote.h"
#include "pet/core/eye_gesture.h"
#include "pet/core/eye_swap.h"
#include "pet/core/face_prop.h"
#include "pet/core/mouth_shape.h"
#include "pet/style/iris_outline.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <span>

// The notation gesture keyframes are written in. A keyframe is a row of steps: envelopes
// computed into named slots, then writes of values into the pose's channels. Values are
// small formulas over the moment t, the play's intensity, tempo and side and the slots,
// kept as postfix node lists so that a row is plain constant data that one evaluator
// walks. Rows are built at compile time and packed into flat tables (`packBook`).
namespace pemmo::keyframes {

// One postfix instruction. Leaves push a value; the others pop their operands and push
// the result. Curves take their parameters as operands pushed before them.
enum class Op : std::uint8_t {
    constant, // pushes `k`
    moment, // t, 0..1
    angle, // p = pi t
    intensity, // I
    tempo, // T
    side, // S, +1 or -1
    duration, // the gesture's catalogue duration, seconds
    slot, // pushes slot `k`
    add,
    sub,
    mul,
    div,
    min,
    max,
    pow,
    less, // a < b: 1 or 0
    notLess, // a >= b: 1 or 0
    choose, // cond, a, b: a when cond > 0, else b
    sin,
    cos,
    abs,
    exp,
    clamp01, // c(x)
    smooth, // s(x): smoothstep of c(x)
    clamp, // x, lo, hi
    hump,
    snap,
    blink,
    hold, // x, rise, fall
    pop, // x, attack, release
    tremor, // x, seconds
};

struct Node {
    Op op = Op::constant;
    double k = 0;

    constexpr bool operator==(const Node&) const = default;
};

// Longest formula a write may hold, in nodes.
inline constexpr int exprCapacity = 24;
// Number of named slots a row may compute.
inline constexpr int slotCount = 18;

// A formula in postfix. Built only at compile time: an overlong formula fails the build.
struct Expr {
    std::array<Node, exprCapacity> nodes {};
    int size = 0;

    constexpr Expr() = default;
    // A plain number; implicit so formulas read as written.
    constexpr Expr(double value) { push({ Op::constant, value }); }
    constexpr explicit Expr(Node leaf) { push(leaf); }

    constexpr void push(Node node)
    {
        if (size >= exprCapacity)
            throw "keyframe formula too long";
        nodes[static_cast<std::size_t>(size++)] = node;
    }
    constexpr void append(const Expr& other)
    {
        for (int i = 0; i < other.size; ++i)
            push(other.nodes[static_cast<std::size_t>(i)]);
    }
};

constexpr Expr apply(Op op, std::initializer_list<Expr> operands)
{
    Expr out;
    for (const Expr& operand : operands)
        out.append(operand);
    out.push({ op, 0 });
    return out;
}

// Leaves.
inline constexpr Expr t { Node { Op::moment, 0 } };
inline constexpr Expr p { Node { Op::angle, 0 } };
inline constexpr Expr I { Node { Op::intensity, 0 } };
inline constexpr Expr T { Node { Op::tempo, 0 } };
inline constexpr Expr S { Node { Op::side, 0 } };
inline constexpr Expr duration { Node { Op::duration, 0 } };
inline constexpr double pi = std::numbers::pi;

// n degrees in radians.
constexpr double deg(double n) { return n * pi / 180.0; }

constexpr Expr slotRef(int index) { return Expr { Node { Op::slot, static_cast<double>(index) } }; }

// The slots, named as the envelopes are.
inline constexpr Expr a = slotRef(0);
inline constexpr Expr b = slotRef(1);
inline constexpr Expr d = slotRef(2);
inline constexpr Expr e = slotRef(3);
inline constexpr Expr g = slotRef(4);
inline constexpr Expr h = slotRef(5);
inline constexpr Expr k = slotRef(6);
inline constexpr Expr m = slotRef(7);
inline constexpr Expr o = slotRef(8);
inline constexpr Expr q = slotRef(9);
inline constexpr Expr r = slotRef(10);
inline constexpr Expr u = slotRef(11);
inline constexpr Expr v = slotRef(12);
inline constexpr Expr w = slotRef(13);
inline constexpr Expr x = slotRef(14);
inline constexpr Expr h2 = slotRef(15);
inline constexpr Expr g0 = slotRef(16);
inline constexpr Expr angle = slotRef(17);

constexpr Expr operator+(const Expr& l, const Expr& rr) { return apply(Op::add, { l, rr }); }
constexpr Expr operator-(const Expr& l, const Expr& rr) { return apply(Op::sub, { l, rr }); }
constexpr Expr operator*(const Expr& l, const Expr& rr) { return apply(Op::mul, { l, rr }); }
constexpr Expr operator/(const Expr& l, const Expr& rr) { return apply(Op::div, { l, rr }); }
constexpr Expr operator-(const Expr& l) { return apply(Op::sub, { 0.0, l }); }
constexpr Expr operator<(const Expr& l, const Expr& rr) { return apply(Op::less, { l, rr }); }
constexpr Expr operator>(const Expr& l, const Expr& rr) { return apply(Op::less, { rr, l }); }
constexpr Expr operator>=(const Expr& l, const Expr& rr) { return apply(Op::notLess, { l, rr }); }

constexpr Expr min(const Expr& l, const Expr& rr) { return apply(Op::min, { l, rr }); }
constexpr Expr max(const Expr& l, const Expr& rr) { return apply(Op::max, { l, rr }); }
constexpr Expr pow(const Expr& base, const Expr& power) { return apply(Op::pow, { base, power }); }
constexpr Expr choose(const Expr& cond, const Expr& then, const Expr& otherwise)
{
    return apply(Op::choose, { cond, then, otherwise });
}
constexpr Expr sin(const Expr& l) { return apply(Op::sin, { l }); }
constexpr Expr cos(const Expr& l) { return apply(Op::cos, { l }); }
constexpr Expr abs(const Expr& l) { return apply(Op::abs, { l }); }
constexpr Expr exp(const Expr& l) { return apply(Op::exp, { l }); }
constexpr Expr c(const Expr& l) { return apply(Op::clamp01, { l }); }
constexpr Expr s(const Expr& l) { return apply(Op::smooth, { l }); }
constexpr Expr clamp(const Expr& l, const Expr& lo, const Expr& hi) { return apply(Op::clamp, { l, lo, hi }); }
constexpr Expr hump(const Expr& l) { return apply(Op::hump, { l }); }
constexpr Expr snap(const Expr& l) { return apply(Op::snap, { l }); }
constexpr Expr blink(const Expr& l) { return apply(Op::blink, { l }); }
constexpr Expr hold(const Expr& l, double rise, double fall) { return apply(Op::hold, { l, rise, fall }); }
constexpr Expr pop(const Expr& l, double attack = 0.22, double release = 0.12)
{
    return apply(Op::pop, { l, attack, release });
}
constexpr Expr tremor(const Expr& l, const Expr& seconds) { return apply(Op::tremor, { l, seconds }); }

// What a step does with its value.
enum class Write : std::uint8_t {
    let, // stores the value in slot `extra`
    set,
    add,
    atLeast,
    atMost,
    merge,
    lower,
    show, // motif `extra` at the value
    wear, // prop `extra` at the value
    skipUnless, // skips the next `extra` steps unless the value is above 0
};

// Which channel of a left/right pair a step writes. Pairs are the left channel and the
// one after it.
enum class Sides : std::uint8_t {
    one, // just the named channel
    both, // the named (left) channel and its right partner
    favoured, // the left one for side +1, the right one for side -1
    other, // the one not favoured
};

struct Target {
    Channel channel = Channel::eyeCloseLeft;
    Sides sides = Sides::one;

    constexpr Target(Channel single) : channel(single) { }
    constexpr Target(Channel left, Sides which) : channel(left), sides(which) { }
};

constexpr bool isPairedLeft(Channel channel)
{
    constexpr std::array lefts { Channel::eyeCloseLeft, Channel::eyeWidthLeft, Channel::eyeHeightLeft,
        Channel::eyeCaretLeft, Channel::armLeft, Channel::legLeft, Channel::earLeft };
    for (const Channel left : lefts) {
        if (left == channel)
            return true;
    }
    return false;
}

// The right partner of a paired left channel.
constexpr Channel partnerOf(Channel left) { return static_cast<Channel>(indexOf(left) + 1); }

static_assert(partnerOf(Channel::eyeCloseLeft) == Channel::eyeCloseRight);
static_assert(partnerOf(Channel::eyeWidthLeft) == Channel::eyeWidthRight);
static_assert(partnerOf(Channel::eyeHeightLeft) == Channel::eyeHeightRight);
static_assert(partnerOf(Channel::eyeCaretLeft) == Channel::eyeCaretRight);
static_assert(partnerOf(Channel::armLeft) == Channel::armRight);
static_assert(partnerOf(Channel::legLeft) == Channel::legRight);
static_assert(partnerOf(Channel::earLeft) == Channel::earRight);

// Both sides alike.
inline constexpr Target lids { Channel::eyeCloseLeft, Sides::both };
inline constexpr Target eyeWidth { Channel::eyeWidthLeft, Sides::both };
inline constexpr Target eyeHeight { Channel::eyeHeightLeft, Sides::both };
inline constexpr Target eyeCaret { Channel::eyeCaretLeft, Sides::both };
inline constexpr Target arms { Channel::armLeft, Sides::both };
inline constexpr Target legs { Channel::legLeft, Sides::both };
inline constexpr Target ears { Channel::earLeft, Sides::both };

constexpr Target favoured(Target pair) { return { pair.channel, Sides::favoured }; }
constexpr Target other(Target pair) { return { pair.channel, Sides::other }; }
constexpr Target leftOf(Target pair) { return { pair.channel, Sides::one }; }
constexpr Target rightOf(Target pair) { return { partnerOf(pair.channel), Sides::one }; }

struct Step {
    Write write = Write::set;
    Target target = Channel::eyeCloseLeft;
    std::int16_t extra = 0;
    Expr value;
};

// A short run of steps, for the notations that write several channels at once.
struct Steps {
    static constexpr int capacity = 12;
    std::array<Step, capacity> steps {};
    int size = 0;

    constexpr void push(const Step& step)
    {
        if (size >= capacity)
            throw "too many steps in one group";
        steps[static_cast<std::size_t>(size++)] = step;
    }
    constexpr void push(const Steps& more)
    {
        for (int i = 0; i < more.size; ++i)
            push(more.steps[static_cast<std::size_t>(i)]);
    }
};

constexpr Step let(const Expr& slot, const Expr& value)
{
    if (slot.size != 1 || slot.nodes[0].op != Op::slot)
        throw "let needs a slot";
    return { Write::let, Channel::eyeCloseLeft, static_cast<std::int16_t>(slot.nodes[0].k), value };
}

constexpr Target checked(Target target)
{
    if (target.sides != Sides::one && !isPairedLeft(target.channel))
        throw "only left channels of a pair take both sides";
    return target;
}

constexpr Step set(Target target, const Expr& value) { return { Write::set, checked(target), 0, value }; }
constexpr Step add(Target target, const Expr& value) { return { Write::add, checked(target), 0, value }; }
constexpr Step atLeast(Target target, const Expr& value) { return { Write::atLeast, checked(target), 0, value }; }
constexpr Step atMost(Target target, const Expr& value) { return { Write::atMost, checked(target), 0, value }; }
constexpr Step merge(Target target, const Expr& value) { return { Write::merge, checked(target), 0, value }; }
constexpr Step lower(Target target, const Expr& value) { return { Write::lower, checked(target), 0, value }; }

// "pair = left / right": the left then the right channel.
constexpr Steps set(Target pair, const Expr& left, const Expr& right)
{
    Steps out;
    out.push(set(leftOf(checked(pair)), left));
    out.push(set(rightOf(pair), right));
    return out;
}

// gaze (x, y) weight.
constexpr Steps gaze(const Expr& gx, const Expr& gy, const Expr& weight)
{
    Steps out;
    out.push(set(Channel::gazeX, gx));
    out.push(set(Channel::gazeY, gy));
    out.push(set(Channel::gazeWeight, weight));
    return out;
}

// The shared body hop: up by k, the arms raised by l and r, all on hump(t).
constexpr Steps bob(double up, double left, double right)
{
    Steps out;
    out.push(set(Channel::bodyOffsetY, -up * hump(t)));
    out.push(set(Channel::armLeft, left * hump(t)));
    out.push(set(Channel::armRight, right * hump(t)));
    return out;
}

// A sleep gesture's shut eyes, closing by `rise` and opening from `fall`.
constexpr Step shut(double rise, double fall) { return atLeast(lids, hold(t, rise, fall)); }

constexpr Step showOn(Channel channel, int motif, const Expr& value)
{
    return { Write::show, channel, static_cast<std::int16_t>(motif), value };
}
constexpr Step show(MouthShape shape, const Expr& value) { return showOn(Channel::mouthShape, static_cast<int>(shape), value); }
constexpr Step show(Emote emote, const Expr& value) { return showOn(Channel::emote, static_cast<int>(emote), value); }
constexpr Step show(EyeSwap swap, const Expr& value) { return showOn(Channel::eyeMotif, static_cast<int>(swap), value); }
constexpr Step show(IrisShape shape, const Expr& value) { return showOn(Channel::irisMotif, static_cast<int>(shape), value); }

constexpr Step wear(FaceProp prop, const Expr& value)
{
    return { Write::wear, Channel::props, static_cast<std::int16_t>(prop), value };
}

namespace detail {
constexpr void collect(Steps& out, const Step& step) { out.push(step); }
constexpr void collect(Steps& out, const Steps& steps) { out.push(steps); }
}

// The steps run only while `cond` is above 0.
template<typename... Items>
constexpr Steps when(const Expr& cond, const Items&... items)
{
    Steps body;
    (detail::collect(body, items), ...);
    Steps out;
    out.push(Step { Write::skipUnless, Channel::eyeCloseLeft, static_cast<std::int16_t>(body.size), cond });
    out.push(body);
    return out;
}

// One gesture's keyframe, as written.
struct Row {
    static constexpr int capacity = 40;
    EyeGesture gesture = EyeGesture::blink;
    std::array<Step, capacity> steps {};
    int size = 0;

    constexpr void push(const Step& step)
    {
        if (size >= capacity)
            throw "too many steps in one keyframe";
        steps[static_cast<std::size_t>(size++)] = step;
    }
    constexpr void push(const Steps& more)
    {
        for (int i = 0; i < more.size; ++i)
            push(more.steps[static_cast<std::size_t>(i)]);
    }
};

template<typename... Items>
constexpr Row row(EyeGesture gesture, const Items&... items)
{
    Row out;
    out.gesture = gesture;
    (out.push(items), ...);
    return out;
}

// A packed step: its formula is `size` nodes from `first` in the book's node table.
struct PackedStep {
    Write write = Write::set;
    Sides sides = Sides::one;
    Channel channel = Channel::eyeCloseLeft;
    std::int16_t extra = 0;
    std::uint16_t first = 0;
    std::uint16_t size = 0;

    constexpr bool operator==(const PackedStep&) const = default;
};

// A packed keyframe: `size` steps from `first` in the book's step table.
struct PackedRow {
    EyeGesture gesture = EyeGesture::blink;
    std::uint16_t first = 0;
    std::uint16_t size = 0;

    constexpr bool operator==(const PackedRow&) const = default;
};

// A run of keyframes for consecutive gestures, flat.
struct Book {
    std::span<const Node> nodes;
    std::span<const PackedStep> steps;
    std::span<const PackedRow> rows;
};

struct BookSize {
    std::size_t nodes = 0;
    std::size_t steps = 0;
};

template<std::size_t N>
constexpr BookSize sizeOf(const std::array<Row, N>& rows)
{
    BookSize size;
    for (const Row& one : rows) {
        size.steps += static_cast<std::size_t>(one.size);
        for (int i = 0; i < one.size; ++i)
            size.nodes += static_cast<std::size_t>(one.steps[static_cast<std::size_t>(i)].value.size);
    }
    return size;
}

template<std::size_t Nodes, std::size_t StepCount, std::size_t RowCount>
struct PackedBook {
    std::array<Node, Nodes> nodes {};
    std::array<PackedStep, StepCount> steps {};
    std::array<PackedRow, RowCount> rows {};

    constexpr Book book() const { return { nodes, steps, rows }; }
};

// Flattens rows written for consecutive gestures. Fails the build when they are not.
template<std::size_t Nodes, std::size_t StepCount, std::size_t RowCount>
constexpr PackedBook<Nodes, StepCount, RowCount> packBook(const std::array<Row, RowCount>& rows)
{
    PackedBook<Nodes, StepCount, RowCount> out;
    std::size_t node = 0;
    std::size_t step = 0;
    for (std::size_t i = 0; i < RowCount; ++i) {
        const Row& one = rows[i];
        if (i > 0 && static_cast<int>(one.gesture) != static_cast<int>(rows[i - 1].gesture) + 1)
            throw "keyframes must follow the gesture order";
        out.rows[i] = { one.gesture, static_cast<std::uint16_t>(step), static_cast<std::uint16_t>(one.size) };
        for (int j = 0; j < one.size; ++j) {
            const Step& written = one.steps[static_cast<std::size_t>(j)];
            out.steps[step++] = { written.write, written.target.sides, written.target.channel, written.extra,
                static_cast<std::uint16_t>(node), static_cast<std::uint16_t>(written.value.size) };
            for (int n = 0; n < written.value.size; ++n)
                out.nodes[node++] = written.value.nodes[static_cast<std::size_t>(n)];
        }
    }
    return out;
}

}
