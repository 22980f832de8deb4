/*
 * Decides which festival, if any, a calendar day is, and gives the look that goes with it. onAt
 * turns a time into a local date and hands it to on, which returns the first match in a fixed
 * order and so names at most one festival a day; lookOf maps a festival to its prop, greeting and
 * line. The dates come from two constant tables, and no state is kept.
 */
#include "pet/mind/festival.h"

#include <QDate>
#include <QDateTime>

#include <cstdio>

namespace pemmo::festival {

namespace {

// lookOf finds a row by the value of Festival alone, so the rows must stay in enum order; the
// festival column is not read there.
constexpr std::array<FestivalLook, festivalCount> looks { {
    { Festival::newYear, FaceProp::partyHat, EyeGesture::party, "🎆 🥳 🎉" },
    { Festival::valentines, FaceProp::heart, EyeGesture::loveStruck, "💝 🥰 💕" },
    { Festival::halloween, FaceProp::pumpkin, EyeGesture::zany, "🎃 👻 🍬" },
    { Festival::christmas, FaceProp::santaHat, EyeGesture::happy, "🎄 🎁 ✨" },
    { Festival::diwali, FaceProp::diya, EyeGesture::sparkleExcited, "🪔 ✨ 🎆" },
    { Festival::holi, FaceProp::blower, EyeGesture::giggle, "🎨 🌈 💦" },
    { Festival::eid, FaceProp::moon, EyeGesture::content, "🌙 ⭐ 🍬" },
    { Festival::lunarNewYear, FaceProp::pennant, EyeGesture::sparkleExcited, "🧧 🐉 🎆" },
    { Festival::birthday, FaceProp::partyHat, EyeGesture::party, "🎂 🥳 🎈" },
    { Festival::ownerBirthday, FaceProp::bow, EyeGesture::loveStruck, "🎁 🎂 💖" },
    { Festival::hundredDays, FaceProp::crown, EyeGesture::starryEyed, "💯 🎖️ 🥰" },
} };

struct FixedDate {
    Festival festival;
    int month;
    int day;
};

// A festival of two days takes a row for each day, which lets newYear cross the year's end.
constexpr std::array<FixedDate, 6> fixedDates { {
    { Festival::newYear, 12, 31 },
    { Festival::newYear, 1, 1 },
    { Festival::valentines, 2, 14 },
    { Festival::halloween, 10, 31 },
    { Festival::christmas, 12, 24 },
    { Festival::christmas, 12, 25 },
} };

struct DatedFeast {
    Festival festival;
    int year;
    int month;
    int day;
    int days;
};

// Feasts that follow the moon or the sun's path. Their dates are known only as far
// as this table goes; past its last year they are simply not marked.
constexpr std::array<DatedFeast, 20> datedFeasts { {
    { Festival::diwali, 2026, 11, 8, 1 },
    { Festival::diwali, 2027, 10, 29, 1 },
    { Festival::diwali, 2028, 10, 17, 1 },
    { Festival::diwali, 2029, 11, 5, 1 },
    { Festival::diwali, 2030, 10, 26, 1 },
    { Festival::holi, 2026, 3, 3, 2 },
    { Festival::holi, 2027, 3, 21, 2 },
    { Festival::holi, 2028, 3, 10, 2 },
    { Festival::holi, 2029, 2, 28, 2 },
    { Festival::holi, 2030, 3, 19, 2 },
    { Festival::eid, 2026, 3, 20, 2 },
    { Festival::eid, 2027, 3, 9, 2 },
    { Festival::eid, 2028, 2, 26, 2 },
    { Festival::eid, 2029, 2, 14, 2 },
    { Festival::eid, 2030, 2, 4, 2 },
    { Festival::lunarNewYear, 2026, 2, 17, 1 },
    { Festival::lunarNewYear, 2027, 2, 6, 1 },
    { Festival::lunarNewYear, 2028, 1, 26, 1 },
    { Festival::lunarNewYear, 2029, 2, 13, 1 },
    { Festival::lunarNewYear, 2030, 2, 3, 1 },
} };

std::string monthDay(int month, int day)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d-%02d", month, day);
    return text;
}

bool isFeb28InCommonYear(const QDate& date)
{
    return date.month() == 2 && date.day() == 28 && !QDate::isLeapYear(date.year());
}

}

const FestivalLook& lookOf(Festival festival)
{
    return looks[static_cast<std::size_t>(festival)];
}

// Only the length is checked: 7-14 is dropped, while five characters that form no date are kept
// and simply never match.
std::optional<std::string> ownerBirthdayFrom(std::string_view setting)
{
    if (setting.size() != 5)
        return std::nullopt;
    return std::string(setting);
}

std::optional<Festival> on(const QDate& today, std::optional<std::int64_t> bornMs,
    const std::optional<std::string>& ownerBirthday)
{
    if (!today.isValid())
        return std::nullopt;
    if (ownerBirthday) {
        // A 29 February birthday is kept on 28 February in common years; in leap years only the
        // plain comparison matches it.
        if (*ownerBirthday == monthDay(today.month(), today.day())
            || (*ownerBirthday == "02-29" && isFeb28InCommonYear(today)))
            return Festival::ownerBirthday;
    }
    if (bornMs) {
        const QDate born = QDateTime::fromMSecsSinceEpoch(*bornMs, Qt::LocalTime).date();
        // The day of birth itself is no birthday, and a birth date ahead of today gives none of
        // the pet's own days.
        if (born.isValid() && today > born) {
            if (born.month() == today.month() && born.day() == today.day())
                return Festival::birthday;
            if (born.month() == 2 && born.day() == 29 && isFeb28InCommonYear(today))
                return Festival::birthday;
            // The day of birth counts as day 0: for a pet born on 1 January 2026 this is 11 April.
            if (born.addDays(100) == today)
                return Festival::hundredDays;
        }
    }
    // Fixed dates go before the dated feasts: 14 February 2029 is valentines although eid starts
    // that day, and eid shows on the 15th.
    for (const FixedDate& fixed : fixedDates) {
        if (fixed.month == today.month() && fixed.day == today.day())
            return fixed.festival;
    }
    for (const DatedFeast& feast : datedFeasts) {
        const QDate start(feast.year, feast.month, feast.day);
        // The end is exclusive, and addDays carries over the month, so holi in 2029 covers 28
        // February and 1 March.
        if (start <= today && today < start.addDays(feast.days))
            return feast.festival;
    }
    return std::nullopt;
}

std::optional<Festival> onAt(std::int64_t nowMs, std::optional<std::int64_t> bornMs,
    const std::optional<std::string>& ownerBirthday)
{
    return on(QDateTime::fromMSecsSinceEpoch(nowMs, Qt::LocalTime).date(), bornMs, ownerBirthday);
}

}
