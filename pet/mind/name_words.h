#pragma once

#include <array>
#include <string_view>

namespace pemmo::namewords {

// The word lists of the name filter. Every entry is written as the filter squashes
// a name: lower-case a to z, no letter twice in a row.

// Offensive and sexual words and slurs, in English and in transliterated Hindi and
// Tamil, refused wherever they appear inside a name. Kept to stems long or rare
// enough not to catch ordinary names.
inline constexpr std::array<std::string_view, 114> stems { {
    // English
    "fuck", "fuk", "fck", "phuck", "shit", "shyt", "bitch", "biatch", "bastard", "basterd",
    "damn", "fart", "turd", "cunt", "twat", "wank", "bolocks", "ashole", "arsehole", "asfuck",
    "cocksucker", "dickhead", "dickwad", "belend", "knobhead", "knobend", "toser", "douche", "jackas", "dumbas",
    "smartas", "jerkof", "buger", "pised", "pising", "dildo", "pusy", "penis", "vagina", "testicle",
    "scrotum", "clitoris", "niple", "orgasm", "masturb", "ejacul", "erection", "porn", "hentai", "blowjob",
    "handjob", "rimjob", "bukake", "gangbang", "thresome", "slut", "whore", "skank", "hoker", "molest",
    "paedo", "pedophile", "pedofile", "hitler", "niga", "nigah", "fagot", "trany", "retard", "spastic",
    "chink", "wetback", "beaner", "shemale", "semen", "sperm", "felat", "fisting", "sodom", "incest",
    // Hindi, transliterated
    "chutiya", "chutia", "madarchod", "maderchod", "behenchod", "bhenchod", "bakchod", "chodu", "chudai", "gandu",
    "bhosdike", "bhosd", "jhatu", "jhant", "chinal", "harami", "haramzada", "haramkhor", "kutiya", "bsdk",
    "lavda", "lawda", "betichod",
    // Tamil, transliterated
    "punda", "pundai", "thevidiya", "thevdiya", "omala", "kothi", "thayoli", "sothu", "poruki", "mayiru",
    "okala",
} };

// Joke names that read as something rude when run together, refused wherever
// they appear.
inline constexpr std::array<std::string_view, 34> phrases { {
    "mikehunt", "hughjas", "bendover", "eilendover", "philmcracken", "seymourbuts", "seymourbutz", "hughgrection",
    "mikeoxlong", "anitadick", "harybals", "opheliabals", "jackmeof", "jackgof", "jackanof", "wayneker",
    "dixienormous", "ivanatinkle", "ipfrely", "mikerotch", "oliverklozof", "amandahuginkis", "homersexual",
    "haywodjablome", "heywodjablome", "hughjanus", "hughjorgan", "wilmadikfit", "cravenmorehead", "barymckokiner",
    "jenytalia", "testickles", "philatio", "patmcgroin",
} };

// Short words that are harmless inside longer names and so are refused only as a
// whole word (or as the whole squashed name).
inline constexpr std::array<std::string_view, 43> shortWords { {
    // English
    "crap", "pop", "bum", "but", "arse", "as", "dick", "cock", "tit", "tits", "cum", "anal", "sex", "sexy", "rape",
    "rapist", "pedo", "nazi", "niger", "fag", "dyke", "spaz", "gok", "kike", "spic", "paki", "wog", "prick", "knob",
    "pis", "hoe", "horny", "milf", "boner", "clit", "jiz",
    // Hindi and Tamil, transliterated
    "gand", "lund", "randi", "chut", "suni", "otha", "polu",
} };

}
