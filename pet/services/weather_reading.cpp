/*
 * Judges a reading's age by the system clock and joins a place's non-empty parts, so "Paris", ""
 * and "France" give "Paris, France".
 */
#include "pet/services/weather_reading.h"

#include "toolkit/clock.h"

namespace pemmo {

bool WeatherReading::isStale() const
{
    return isStale(SystemClock::instance().nowMs());
}

std::string GeoPlace::label() const
{
    std::string out;
    for (const std::string* part : { &name, &admin1, &country }) {
        if (part->empty())
            continue;
        if (!out.empty())
            out += ", ";
        out += *part;
    }
    return out;
}

}
