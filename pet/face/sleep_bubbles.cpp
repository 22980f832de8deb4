#include "pet/face/sleep_bubbles.h"

#include "pet/core/eye_drive.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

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
// A bubble that has begun to swell or fade in is looked at again this share of the way in,
// when its motion is under way and can be weighed as it is drawn.
constexpr double underWayShare = 0.2;

double snotMeanS(std::optional<DreamKind> dreaming)
{
    return dreaming == DreamKind::snoring || dreaming == DreamKind::deep ? snoringBubbleS : quietBubbleS;
}

// A fresh chance, in mean waits: exponential, as the wait for a chance that does not age.
double chanceLeft(Random& random)
{
    return -std::log1p(-random.nextDouble());
}

}

SleepBubbles::SleepBubbles(Random random)
    : m_random(random)
    , m_snotChanceLeft(chanceLeft(m_random))
{
}

bool SleepBubbles::stepSnot(double dt, bool asleep, std::optional<DreamKind> dreaming, EyeDrive& drive)
{
    double aged = dt;
    if (asleep && !m_snot) {
        const double meanS = snotMeanS(dreaming);
        m_snotChanceLeft -= dt / meanS;
        if (m_snotChanceLeft > 0)
            return false;
        // The bubble came when the chance ran out, within this frame.
        aged = std::min(-m_snotChanceLeft * meanS, dt);
        m_snot = SnotBubble::roll([this] { return m_random.nextDouble(); });
        m_snotChanceLeft = chanceLeft(m_random);
    }
    if (!m_snot)
        return false;
    bool snorted = false;
    m_snot->step(aged);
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

double SleepBubbles::dueInS(bool asleep, std::optional<DreamKind> dreaming) const
{
    // The first of the moments ahead, of those not past.
    double due = std::numeric_limits<double>::infinity();
    const auto at = [&due](double age, std::initializer_list<double> moments) {
        for (const double moment : moments) {
            if (moment > age) {
                due = std::min(due, moment - age);
                return;
            }
        }
    };
    if (m_snot && m_snot->poppedAt)
        at(m_snot->age, { *m_snot->poppedAt + snotPopShownS });
    else if (m_snot)
        at(m_snot->age, { m_snot->growFor * underWayShare, m_snot->burstAt });
    else if (asleep)
        due = std::max(m_snotChanceLeft, 0.0) * snotMeanS(dreaming);
    if (m_dream && m_dream->poppedAt)
        at(m_dream->age, { *m_dream->poppedAt + dreamPopShownS });
    else if (m_dream && m_dream->endedAt)
        at(m_dream->age, { *m_dream->endedAt + dreamEndShownS });
    else if (m_dream)
        at(m_dream->age, { m_dream->appearAt, m_dream->appearAt + DreamBubble::fadeInS * underWayShare });
    return std::max(due, 0.0);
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
