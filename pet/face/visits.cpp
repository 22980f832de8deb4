/*
 * Times a visit's slide in, stay and slide out, and spaces the checks for new visits.
 */
#include "pet/face/visits.h"

namespace pemmo {

double Visit::reach(std::int64_t nowMs) const
{
    const std::int64_t d = nowMs - startMs;
    if (d < 1 || d > lastsMs - 1)
        return 0;
    // At 450 ms the face is half in; 450 ms before the end it is half out.
    if (d <= slideMs - 1)
        return static_cast<double>(d) / slideMs;
    if (d <= lastsMs - slideMs)
        return 1;
    return static_cast<double>(lastsMs - d) / slideMs;
}

bool Visits::checkDue(std::int64_t nowMs)
{
    if (nowMs - m_checkMs <= checkEveryMs)
        return false;
    m_checkMs = nowMs;
    return true;
}

}
