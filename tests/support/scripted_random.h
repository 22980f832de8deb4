#pragma once

#include "toolkit/random.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <initializer_list>

namespace pemmo::test {

// A random source that plays back the draws a test scripts, in order, and then one fixed
// number; it counts every draw.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(double then = 0.5)
        : m_then(then)
    {
    }

    void script(std::initializer_list<double> draws) { m_script.insert(m_script.end(), draws); }
    // The number drawn once the script is spent.
    void setThen(double then) { m_then = then; }

    double nextDouble() override
    {
        ++m_draws;
        if (m_script.empty())
            return m_then;
        const double next = m_script.front();
        m_script.pop_front();
        return next;
    }
    int nextInt(int bound) override
    {
        if (bound <= 0)
            return 0;
        return std::min(static_cast<int>(std::floor(nextDouble() * bound)), bound - 1);
    }

    [[nodiscard]] int draws() const { return m_draws; }
    [[nodiscard]] std::size_t scriptLeft() const { return m_script.size(); }

private:
    std::deque<double> m_script;
    double m_then;
    int m_draws = 0;
};

}
