#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/core/face_prop.h"
#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QDate;

namespace pemmo {

// The feast or personal day it is today.
enum class Festival : std::uint8_t {
    newYear,
    valentines,
    halloween,
    christmas,
    diwali,
    holi,
    eid,
    lunarNewYear,
    birthday,
    ownerBirthday,
    hundredDays,
};

inline constexpr int festivalCount = 11;

template<>
struct EnumNaming<Festival> {
    static constexpr std::string_view typeName = "Festival";
    static constexpr std::array<std::string_view, festivalCount> names {
        "newYear", "valentines", "halloween", "christmas", "diwali", "holi", "eid", "lunarNewYear", "birthday",
        "ownerBirthday", "hundredDays",
    };
};

// How the pet marks a festival: what it wears and how it says hello.
struct FestivalLook {
    Festival festival;
    FaceProp prop;
    EyeGesture greeting;
    std::string_view line; // emoji separated by single spaces
};

namespace festival {

const FestivalLook& lookOf(Festival festival);

// The owner's birthday as kept from the setting: a month-day text such as "07-14",
// kept only when it has exactly 5 characters.
std::optional<std::string> ownerBirthdayFrom(std::string_view setting);

// The festival of a local date: the owner's birthday first, then the pet's own days
// (by its birth time, none when unknown), the fixed dates and the dated feasts.
std::optional<Festival> on(const QDate& today, std::optional<std::int64_t> bornMs,
    const std::optional<std::string>& ownerBirthday);
// The festival of the local date at nowMs.
std::optional<Festival> onAt(std::int64_t nowMs, std::optional<std::int64_t> bornMs,
    const std::optional<std::string>& ownerBirthday);

}

}
