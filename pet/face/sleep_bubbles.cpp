#include "pet/face/sleep_bubbles.h"

#include "pet/core/eye_drive.h"

namespace pemmo {

namespace {

// Mean seconds between snot bubbles of a snoring and of a quietly sleeping pet.
constexpr double snoringBubbleS = 40;
constexpr double quietBubbleS = 240;
constexpr double dreamCloudChance = 0.6;
// How long a popped or ended bubble stays to play out.
constexpr double snotPopShownS = 0.4;
constexpr double dreamPopShownS = 0.45;
constexpr double dreamEndShownS = 0.9;

}

SleepBubbles::SleepBubbles(Random random)
    : m_random(random)
{
}

bool SleepBubbles::stepSnot(double dt, bool asleep, std::optional<DreamKind> dreaming, EyeDrive& drive)
{
    const auto next = [this] { return m_random.nextDouble(); };
    if (asleep && !m_snot) {
        const bool snoring = dreaming == DreamKind::snoring || dreaming == DreamKind::deep;
        if (next() < dt / (snoring ? snoringBubbleS : quietBubbleS))
            m_snot = SnotBubble::roll(next);
    }
    if (!m_snot)
        return false;
    bool snorted = false;
    m_snot->step(dt);
    if (!m_snot->poppedAt && !asleep) {
        m_snot->pop();
    } else if (m_snot->due()) {
        m_snot->pop();
        snorted = true;
    }
    if (m_snot->poppedAt && m_snot->age - *m_snot->poppedAt > snotPopShownS)
        m_snot.reset();
    else if (m_snot->poppedAt)
        drive.wear(FaceProp::snotPop, m_snot->popAmount());
    else
        drive.wear(FaceProp::snotBubble, m_snot->size());
    return snorted;
}

void SleepBubbles::stepDream(double dt, std::optional<DreamKind> dreaming, const std::optional<Routine>& routine)
{
    if (dreaming && routine != m_lastDreamRoutine) {
        m_lastDreamRoutine = routine;
        if (!m_dream && m_random.nextDouble() < dreamCloudChance)
            m_dream = DreamBubble::roll(*dreaming, [this] { return m_random.nextDouble(); });
    }
    if (!m_dream)
        return;
    m_dream->step(dt);
    if (dreaming != m_dream->kind)
        m_dream->end();
    const bool popGone = m_dream->poppedAt && m_dream->age - *m_dream->poppedAt > dreamPopShownS;
    const bool endGone = m_dream->endedAt && m_dream->age - *m_dream->endedAt > dreamEndShownS;
    if (popGone || endGone)
        m_dream.reset();
}

std::optional<EyeGesture> SleepBubbles::popSnot(double bond)
{
    if (!m_snot || m_snot->poppedAt)
        return std::nullopt;
    m_snot->pop();
    return bubbles::snotReaction(bond, m_random.nextDouble());
}

std::optional<EyeGesture> SleepBubbles::popDream(double bond)
{
    if (!m_dream || !m_dream->tappable())
        return std::nullopt;
    m_dream->pop();
    return bubbles::dreamPopReaction(m_dream->kind, bond, m_random.nextDouble());
}

}
