/*
 * Keeps one line on show and one countdown to the next musing, which stands still while a line
 * shows.
 */
#include "pet/face/speech.h"

#include <algorithm>
#include <utility>

namespace pemmo {

void Speech::say(std::string text)
{
    m_saying.emplace(std::move(text));
    // The larger wait wins: 10 s left become 25, while 60 s stay 60.
    m_waitS = std::max(m_waitS, quietAfterLineS);
}

void Speech::muse(std::string text)
{
    m_saying.emplace(std::move(text));
}

bool Speech::stepDue(double dt)
{
    if (m_saying) {
        m_saying->age += dt;
        if (m_saying->done())
            m_saying.reset();
        return false;
    }
    m_waitS -= dt;
    return m_waitS <= 0;
}

double Speech::dueInS() const
{
    if (!m_saying)
        return std::max(m_waitS, 0.0);
    const double fadeAt = chatter::lineFadeAt(static_cast<int>(m_saying->glyphs.size()));
    return std::max((m_saying->age < fadeAt ? fadeAt : m_saying->life()) - m_saying->age, 0.0);
}

bool Speech::reacts(std::int64_t nowMs, double strength, double roll)
{
    if (!chatter::reactionSpeaks(nowMs - m_lastLineMs, strength, roll))
        return false;
    // Noted only for a spoken line, so a refused reaction does not lengthen the silence.
    m_lastLineMs = nowMs;
    return true;
}

}
