#pragma once

#include "pet/cloud/note_limits.h"
#include "pet/services/cloud/cloud_requests.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pemmo {

// A friend as the friend list holds them.
struct Friend {
    std::string to;   // their user id
    std::string name; // the name they publish; "A friend" when none
    std::string pet;  // their pet's style id; "" when none

    bool operator==(const Friend&) const = default;
};

// An inbox note, read and checked: every field below is safe to act on.
struct Note {
    std::string document; // the full resource name, to delete it by
    std::string from;
    std::string name = "A friend";
    std::string pet;  // a known style id, or ""
    std::string kind; // one of the note kinds
    std::string find; // a find of the table, or ""
    std::string move;
    std::string vs;
    std::int64_t chain = 0;
    std::string seen;
    std::string invite;
    std::int64_t at = 0;

    // The note in an inbox document; nothing when a field cannot be trusted (an unknown
    // kind, a sender that is no user id). Unknown pets and finds read as "", texts are cut.
    [[nodiscard]] static std::optional<Note> decode(const jsonread::Json& document);

    bool operator==(const Note&) const = default;
};

// One note in the received log.
struct Received {
    std::string kind;
    std::string name;
    std::string pet;
    std::string find;
    std::int64_t at = 0;

    // The menu text: "Ann poked you", "Ann gave you a pebble", ...
    [[nodiscard]] std::string line() const;

    bool operator==(const Received&) const = default;
};

namespace notes {

[[nodiscard]] bool isKind(std::string_view kind);
[[nodiscard]] bool isTease(std::string_view kind);
// A gift of a find of the table.
[[nodiscard]] bool isGift(std::string_view kind, std::string_view find);
[[nodiscard]] bool isMove(std::string_view move);
// A user id as the service makes them: 1 to 128 characters, no "/" and no control characters.
[[nodiscard]] bool isUid(std::string_view uid);
// A known style id as it stands; "" for anything else.
[[nodiscard]] std::string knownPet(std::string_view pet);
// The text cut to at most `units` UTF-16 code units, never inside a character.
[[nodiscard]] std::string cutUtf16(std::string_view text, std::size_t units);

// The fields of a note as the sender writes them, in the order the store keeps.
struct Outgoing {
    std::string kind;
    std::optional<std::int64_t> chain;
    std::optional<std::string> find;
    std::optional<std::string> move;
    std::optional<std::string> seen;
    std::optional<std::string> vs;
};
[[nodiscard]] jsonread::Json noteFields(const std::string& name, const std::string& pet, const std::string& from,
    const Outgoing& note, std::int64_t nowMs);

}

}
