/*
 * Plays the game as a switch between hidden and shown, with one deadline that every change sets
 * anew. A tap or a passed deadline shows a hidden pet, and a passed deadline hides it again. A
 * round is counted off only when its shown beat ends, and the last one brings the closing gesture.
 */
#include "pet/face/peekaboo.h"

#include "toolkit/random.h"

namespace pemmo {

EyeGesture Peekaboo::start(int level, std::int64_t nowMs)
{
    m_level = level;
    m_rounds = level > 1 ? 4 : 3;
    m_peeks = level > 0 ? 1 : 0;
    return hide(nowMs);
}

std::optional<EyeGesture> Peekaboo::tapped(std::int64_t nowMs)
{
    if (!m_hidden)
        return std::nullopt;
    return reveal(nowMs, true);
}

Peekaboo::Beat Peekaboo::step(std::int64_t nowMs, bool idle, Random& random)
{
    if (m_rounds <= 0)
        return {};
    if (nowMs < m_nextMs) {
        // Hidden until the beat: the hands stay up.
        if (m_hidden && idle)
            return { EyeGesture::hide };
        return {};
    }
    if (m_hidden) {
        // The roll is made only while a peek is left; a peek lengthens the hiding by its own beat,
        // after which the pet may be revealed.
        if (m_peeks > 0 && random.nextDouble() < 0.5) {
            m_peeks -= 1;
            m_nextMs = nowMs + peekBeatMs;
            return { EyeGesture::peek };
        }
        return { reveal(nowMs, false) };
    }
    m_rounds -= 1;
    if (m_rounds > 0)
        return { hide(nowMs) };
    m_rounds = 0;
    m_hidden = false;
    return { m_level < 2 ? EyeGesture::happy : EyeGesture::sparkleExcited, true };
}

EyeGesture Peekaboo::reveal(std::int64_t nowMs, bool tapped)
{
    m_hidden = false;
    m_nextMs = nowMs + revealBeatMs;
    return tapped ? EyeGesture::giggle : EyeGesture::wideSurprise;
}

EyeGesture Peekaboo::hide(std::int64_t nowMs)
{
    m_hidden = true;
    m_nextMs = nowMs + hideBeatMs;
    return EyeGesture::hide;
}

}
