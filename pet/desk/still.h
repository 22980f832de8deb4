#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pemmo {

// Decides each frame whether anything visible changed enough to repaint: a value moved
// beyond its threshold or the key (a fingerprint of what is shown) changed. Nothing else
// repaints: a pet that does not change is not painted again. From how fast the values
// moved over the last frames it also tells when the next change is due, so the caller can
// sleep until then. The caller writes the frame's values into `now()` before asking `worth`.
class Still {
public:
    static constexpr double defaultLimit = 0.0015;

    explicit Still(std::size_t count);

    // True when a repaint is due; the current state then becomes the reference. A negative
    // or non-finite dt counts as no time; a NaN value never counts as a change.
    [[nodiscard]] bool worth(std::uint64_t key, double dt);

    // For values repainted one group at a time: `step` takes the frame's values (as `worth`
    // does, deciding nothing), `beyond` tells whether value i moved beyond its limit (or
    // that share of it) since it was shown, and `show` makes its current value the reference.
    void step(double dt);
    [[nodiscard]] bool beyond(std::size_t i, double share = 1.0) const;
    void show(std::size_t i);
    // Whether any of `values` (one a value) lies beyond its limit from what was shown.
    [[nodiscard]] bool beyondAt(std::span<const double> values) const;
    // Whether `key` differs from the one last shown whole (always before the first).
    [[nodiscard]] bool keyChanged(std::uint64_t key) const { return m_first || key != m_lastKey; }
    // Every value and `key` shown, as after a repaint that `worth` allows.
    void showAll(std::uint64_t key);

    // Seconds until some value is expected to pass its threshold away from what was shown,
    // from its speed and the change of its speed over the last frames; `longest` when
    // nothing moves that soon. Only the values from index `from` on are weighed.
    [[nodiscard]] double dueInS(double longest, std::size_t from = 0) const;

    // Sets every threshold from f(index), in index order.
    template<typename F>
    void limit(F&& f)
    {
        for (std::size_t i = 0; i < m_limits.size(); ++i)
            m_limits[i] = f(i);
    }
    // Sets the threshold of one value.
    void limit(std::size_t index, double value)
    {
        if (index < m_limits.size())
            m_limits[index] = value;
    }

    // Factor on every threshold (1.5 while the pet sleeps).
    void setScale(double scale) { m_scale = std::isfinite(scale) ? scale : 1.0; }
    [[nodiscard]] double scale() const { return m_scale; }

    [[nodiscard]] std::span<double> now() { return m_now; }
    [[nodiscard]] std::span<const double> now() const { return m_now; }
    [[nodiscard]] std::span<const double> shown() const { return m_shown; }
    [[nodiscard]] std::span<const double> limits() const { return m_limits; }
    // How fast each value moved a second over the last frame.
    [[nodiscard]] std::span<const double> speeds() const { return m_speed; }
    // Seconds between the last two frames.
    [[nodiscard]] double stepS() const { return m_step; }
    // Seconds since the last repaint.
    [[nodiscard]] double elapsed() const { return m_elapsed; }

private:
    std::vector<double> m_limits;
    std::vector<double> m_now;
    std::vector<double> m_shown;
    // The values of the frame before, and their speeds per second over the last two frames.
    std::vector<double> m_before;
    std::vector<double> m_speed;
    std::vector<double> m_speedBefore;
    double m_scale = 1.0;
    std::uint64_t m_lastKey = 0;
    double m_elapsed = 0.0;
    // Seconds between the last two frames.
    double m_step = 0.0;
    bool m_first = true;
};

// How a look ahead searches for the first time something will have moved beyond its limit:
// in steps of `share` of the time ahead, none below `shortest` seconds, narrowed `halvings`
// times once a step lands beyond, and looking at most `looks` times in all. Once they are
// spent, the last time seen unchanged is taken: a step comes then and looks again.
struct AheadSearch {
    double shortest = 0.1;
    double share = 0.1;
    int halvings = 4;
    int looks = 48;
};

// The first time from `fromS` on, at most `longest`, at which `beyond(s)` holds, for a
// `beyond` that tells whether something will have moved beyond its limit s seconds on.
template<typename Beyond>
double firstAheadS(Beyond&& beyond, double fromS, double longest, const AheadSearch& search = {})
{
    if (!(fromS < longest) || beyond(fromS))
        return std::min(fromS, longest);
    int looks = search.looks - 1;
    for (double before = fromS; before < longest;) {
        const double after = std::min(before + std::max(search.shortest, search.share * before), longest);
        if (looks <= 0 || !(after > before))
            return before;
        --looks;
        if (!beyond(after)) {
            before = after;
            continue;
        }
        double beyondS = after;
        for (int i = 0; i < search.halvings && looks > 0; ++i, --looks) {
            const double middle = (before + beyondS) / 2;
            (beyond(middle) ? beyondS : before) = middle;
        }
        return beyondS;
    }
    return longest;
}

}
