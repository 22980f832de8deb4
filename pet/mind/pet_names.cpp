/*
 * Screens proposed pet names and hands out the accepted ones by style. Loading fills one map from
 * stored JSON and runs each name through the same check a new proposal gets. That check tidies the
 * text, tests length and characters, then compares a squashed form with the word lists, both for
 * the whole name and word by word. The process shares one instance, which petName falls back to
 * when it is given no set of names.
 */
#include "pet/mind/pet_names.h"

#include "pet/mind/name_words.h"
#include "pet/style/style_name.h"
#include "toolkit/json_read.h"
#include "toolkit/prefs_store.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <array>

namespace pemmo {

namespace {

constexpr int maxNameUnits = 20; // UTF-16 code units

// One folding rule. The look-up runs on text already in lower case, so an upper-case entry would
// not be reached.
struct Fold {
    char32_t from;
    char to;
};

// Accented Latin letters and Cyrillic and Greek look-alikes, read as the Latin
// letter they pass for.
constexpr std::array<Fold, 55> foldTable { {
    { U'à', 'a' }, { U'á', 'a' }, { U'â', 'a' }, { U'ä', 'a' }, { U'ã', 'a' }, { U'å', 'a' }, { U'ā', 'a' },
    { U'è', 'e' }, { U'é', 'e' }, { U'ê', 'e' }, { U'ë', 'e' }, { U'ē', 'e' },
    { U'ì', 'i' }, { U'í', 'i' }, { U'î', 'i' }, { U'ï', 'i' }, { U'ī', 'i' }, { U'ı', 'i' },
    { U'ò', 'o' }, { U'ó', 'o' }, { U'ô', 'o' }, { U'ö', 'o' }, { U'õ', 'o' }, { U'ø', 'o' }, { U'ō', 'o' },
    { U'ù', 'u' }, { U'ú', 'u' }, { U'û', 'u' }, { U'ü', 'u' }, { U'ū', 'u' },
    { U'ç', 'c' }, { U'ñ', 'n' }, { U'ß', 's' }, { U'ý', 'y' }, { U'ÿ', 'y' },
    { U'а', 'a' }, { U'е', 'e' }, { U'о', 'o' }, { U'р', 'p' }, { U'с', 'c' }, { U'у', 'y' }, { U'х', 'x' },
    { U'і', 'i' }, { U'к', 'k' }, { U'м', 'm' }, { U'т', 't' }, { U'в', 'b' }, { U'н', 'h' },
    { U'α', 'a' }, { U'ε', 'e' }, { U'ο', 'o' }, { U'ι', 'i' }, { U'κ', 'k' }, { U'ν', 'v' }, { U'τ', 't' },
} };

// Stems, phrases and short words share this text, so the answer does not tell which list matched.
constexpr std::string_view refusedWord = "That name isn't allowed. Try something kind.";

// The length goes along because a string_view need not end in a null byte.
QString qText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

char32_t folded(char32_t c)
{
    for (const Fold& fold : foldTable) {
        if (fold.from == c)
            return static_cast<char32_t>(fold.to);
    }
    return c;
}

// Expects lower-case input, as an upper-case letter outside a to z is dropped like a digit or a
// space. For example "zoë-ann" gives "zoean". A list entry with a doubled letter can never match
// the result.
std::string squashLower(const QString& lower)
{
    std::string kept;
    for (const uint code : lower.toUcs4()) {
        const auto raw = static_cast<char32_t>(code);
        const char32_t c = folded(raw);
        if (c < U'a' || c > U'z')
            continue;
        // Compares with the last kept letter, not the last one read, so a dropped character
        // between two equal letters does not part them: "o-o" becomes "o".
        const char letter = static_cast<char>(c);
        if (kept.empty() || kept.back() != letter)
            kept += letter;
    }
    return kept;
}

// Letters of every script pass, but digits, emoji and other punctuation do not. Marks must pass
// too, since an accent may arrive as a separate code point after its letter.
bool allowedChar(char32_t c)
{
    if (c == U'\'' || c == U' ' || c == U'-')
        return true;
    if (QChar::isLetter(c))
        return true;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Finds an entry anywhere inside the text, even across former word gaps. An empty entry would
// match every name.
template<std::size_t N>
bool containsAny(std::string_view squashed, const std::array<std::string_view, N>& list)
{
    return std::any_of(list.begin(), list.end(),
        [squashed](std::string_view entry) { return squashed.find(entry) != std::string_view::npos; });
}

// Needs the whole word to be equal, so a short entry inside a longer name is no match.
template<std::size_t N>
bool equalsAny(std::string_view word, const std::array<std::string_view, N>& list)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

PetNames& holder()
{
    static PetNames names;
    return names;
}

}

PetNames& PetNames::instance()
{
    return holder();
}

// Clears the map in place, so references from instance() stay valid.
void PetNames::reset()
{
    holder().m_names.clear();
}

void PetNames::load(const PrefsStore* store)
{
    if (store == nullptr)
        return;
    const auto text = store->getText(std::string(prefKey));
    if (!text)
        return;
    // Cleared before parsing, so malformed text leaves no names, while the early returns above
    // keep the old ones.
    m_names.clear();
    const auto json = jsonread::parse(*text);
    if (!json || !json->is_object())
        return;
    for (const auto& [styleId, value] : json->items()) {
        if (!value.is_string())
            continue;
        std::string name = value.get<std::string>();
        // Checked again on each load, so a name stored before its word joined the lists is left
        // out.
        if (!refusal(name))
            m_names.emplace(styleId, std::move(name));
    }
}

std::optional<std::string> PetNames::of(EyeStyle style) const
{
    const auto it = m_names.find(std::string(styleId(style)));
    if (it == m_names.end())
        return std::nullopt;
    return it->second;
}

std::string PetNames::tidy(std::string_view text)
{
    return qText(text).simplified().toStdString();
}

std::string PetNames::squash(std::string_view text)
{
    return squashLower(qText(text).toLower());
}

// The order of the checks decides which message the user sees when several apply.
std::optional<std::string> PetNames::refusal(std::string_view proposed)
{
    const QString t = qText(proposed).simplified();
    if (t.isEmpty())
        return "Give it a name first.";
    // A letter outside the basic plane takes two units and so counts twice.
    if (t.size() > maxNameUnits)
        return "Up to 20 letters.";
    const auto codes = t.toUcs4();
    if (!std::all_of(codes.begin(), codes.end(), [](uint c) { return allowedChar(static_cast<char32_t>(c)); }))
        return "Letters only, please (spaces, apostrophes and hyphens are fine).";

    const QString lower = t.toLower();
    // Squashing the whole name joins its words, so a word split by spaces or hyphens is still
    // found.
    const std::string squashed = squashLower(lower);
    if (containsAny(squashed, namewords::stems) || containsAny(squashed, namewords::phrases))
        return std::string(refusedWord);
    if (equalsAny(squashed, namewords::shortWords))
        return std::string(refusedWord);
    QString word;
    // Empties the word for the next round. Two separators in a row, or a word without Latin
    // letters, squash to nothing and are passed over.
    const auto wordIsRude = [&word] {
        const std::string squashedWord = squashLower(word);
        word.clear();
        return !squashedWord.empty() && equalsAny(squashedWord, namewords::shortWords);
    };
    for (const QChar c : lower) {
        if (c == u' ' || c == u'\'' || c == u'-') {
            if (wordIsRude())
                return std::string(refusedWord);
        } else
            word += c;
    }
    // The last word has no separator after it, so it is tested here.
    if (wordIsRude())
        return std::string(refusedWord);
    return std::nullopt;
}

namespace stylename {

std::string petName(const PetNames& names, EyeStyle style, std::string_view customShapeName)
{
    // The optional holds a copy, so moving from it leaves the stored name intact.
    if (auto given = names.of(style))
        return std::move(*given);
    return displayLabel(style, customShapeName);
}

std::string petName(EyeStyle style, std::string_view customShapeName)
{
    return petName(PetNames::instance(), style, customShapeName);
}

}

}
