#pragma once

#include "pet/style/eye_style.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pemmo {

class PrefsStore;

// The names the user gave to pets, one per style id, and the filter every proposed
// name (and the user's own display name) passes through.
class PetNames {
public:
    // The preference that holds the names as a JSON object, style id to name.
    static constexpr std::string_view prefKey = "pet_names";

    // The process's one set of names, empty at first use.
    static PetNames& instance();
    // Empties the process's names; for tests.
    static void reset();

    // Refills the names from the store. An absent key (or no store) changes
    // nothing; text that is not a JSON object leaves no names; entries whose value
    // is not a text or that the filter refuses are left out.
    void load(const PrefsStore* store);
    std::optional<std::string> of(EyeStyle style) const;
    const std::map<std::string, std::string>& names() const { return m_names; }

    // Why a proposed name is refused, or none when it is fine.
    static std::optional<std::string> refusal(std::string_view proposed);
    // Trimmed, every run of white space made one space.
    static std::string tidy(std::string_view text);
    // The folded letters of a text: lower case, look-alike letters read as their
    // Latin twins, only a to z kept, and no letter twice in a row.
    static std::string squash(std::string_view text);

private:
    std::map<std::string, std::string> m_names;
};

namespace stylename {

// The name the user gave the pet, else its display label.
std::string petName(EyeStyle style, std::string_view customShapeName = {});
std::string petName(const PetNames& names, EyeStyle style, std::string_view customShapeName = {});

}

}
