/*
 * Draws finds for the pet from findTable and keeps the record of them. pickFind weighs the rows
 * that month, night and weather allow by temperament and by what is already owned. Finds holds two
 * lists, the recent finds and a tally with a count and first time per id; add updates both, so the
 * tally goes on counting after a find has dropped from the recent list. Both lists hold only ids
 * known to findTable and are saved as two texts that decode reads together.
 */
#include "pet/mind/finds.h"

#include "pet/core/clock_slack.h"
#include "pet/mind/habit_text.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

struct LabelRow {
    std::string_view id;
    std::string_view label;
};

// Ids whose label does not follow from splitting the camel case.
constexpr std::array<LabelRow, 9> fixedLabels { {
    { "fourLeaf", "Four-leaf clover" },
    { "iceCube", "Ice cube" },
    { "mapleLeaf", "Maple leaf" },
    { "fallenLeaf", "Fallen leaf" },
    { "shootingStar", "Shooting star" },
    { "safetyPin", "Safety pin" },
    { "puzzlePiece", "Puzzle piece" },
    { "die", "Dice" },
    { "letter", "A letter" },
} };

struct LeanRow {
    std::string_view temperament;
    FindKind kind;
    double lean;
};

constexpr std::array<LeanRow, 9> leanTable { {
    { "calm", FindKind::nature, 2.0 },
    { "sleepy", FindKind::nature, 2.0 },
    { "sleepy", FindKind::soft, 2.0 },
    { "curious", FindKind::trinket, 2.0 },
    { "playful", FindKind::trinket, 2.0 },
    { "playful", FindKind::food, 1.6 },
    { "proud", FindKind::shiny, 2.4 },
    { "affectionate", FindKind::soft, 2.0 },
    { "affectionate", FindKind::food, 1.4 },
} };

constexpr std::int64_t revisitGapMs = 72'000'000; // 20 hours
constexpr std::int64_t revisitAgeMs = 86'400'000; // a day

// Bit n stands for month n, so March is 1 << 3 and bit 0 is unused. The range check comes first,
// so a month such as 0 matches nothing.
bool inMonth(int months, int month)
{
    return month >= 1 && month <= 12 && (months >> month & 1) != 0;
}

// A month mask of 0 means all year. Snow finds are allowed by snow or by the winter months alone,
// so they can turn up in winter without snow.
bool eligible(const FindSpec& row, int month, bool night, bool snow, bool wet)
{
    if (row.months != 0 && !inMonth(row.months, month))
        return false;
    switch (row.need) {
    case FindNeed::none: return true;
    case FindNeed::rain: return wet;
    case FindNeed::snow: return snow || inMonth(monthbits::winterMonths, month);
    case FindNeed::night: return night;
    }
    return false;
}

}

// An unknown id gives the first row instead of an error; ask isFindId when the difference matters.
const FindSpec& findById(std::string_view id)
{
    for (const FindSpec& row : findTable) {
        if (row.id == id)
            return row;
    }
    return findTable.front();
}

bool isFindId(std::string_view id)
{
    return std::any_of(findTable.begin(), findTable.end(), [id](const FindSpec& row) { return row.id == id; });
}

double findLean(std::string_view temperament, FindKind kind)
{
    for (const LeanRow& row : leanTable) {
        if (row.temperament == temperament && row.kind == kind)
            return row.lean;
    }
    return 1.0;
}

// Makes missing finds more likely the fuller the collection: the factor is 1.5 with none owned, 20
// * 0.25 + 1.5 = 6.5 with half and 21.5 with all.
double findPullFor(int ownedCount)
{
    const double v = clampTo(static_cast<double>(ownedCount) / findCount, 0.0, 1.0);
    return 20.0 * v * v + 1.5;
}

const FindSpec& pickFind(std::string_view temperament, const std::set<std::string>& owned, int month,
    bool night, bool snow, bool wet, double r)
{
    const auto isOwned = [&owned](std::string_view id) { return owned.find(std::string(id)) != owned.end(); };
    const int ownedRows = static_cast<int>(std::count_if(
        findTable.begin(), findTable.end(), [&](const FindSpec& row) { return isOwned(row.id); }));
    const double pull = findPullFor(ownedRows);

    std::array<const FindSpec*, findCount> rows {};
    std::array<double, findCount> weights {};
    std::size_t count = 0;
    double sum = 0.0;
    for (const FindSpec& row : findTable) {
        if (!eligible(row, month, night, snow, wet))
            continue;
        const double weight = row.weight * findLean(temperament, row.kind) * (isOwned(row.id) ? 1.0 : pull);
        rows[count] = &row;
        weights[count] = weight;
        sum += weight;
        ++count;
    }
    // Rows 1 to 5 are always eligible, so there is at least one row.
    double x = clampTo(finiteOr(r, 0.0), 0.0, 1.0) * sum;
    // Takes the weights off in table order until nothing is left. With weights 3 and 1, r = 0.8
    // gives 3.2, the first leaves 0.2 and the second is returned. A draw that is not finite counts
    // as 0 and gives the first eligible row.
    for (std::size_t i = 0; i < count; ++i) {
        x -= weights[i];
        if (x <= 0.0)
            return *rows[i];
    }
    return *rows[count - 1];
}

// Ids outside fixedLabels are split at their ASCII capitals, so an id like redBall would read "Red
// ball".
std::string findLabel(std::string_view id)
{
    for (const LabelRow& row : fixedLabels) {
        if (row.id == id)
            return std::string(row.label);
    }
    std::string label;
    label.reserve(id.size() + 4);
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        if (i == 0)
            label += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        else if (c >= 'A' && c <= 'Z') {
            label += ' ';
            label += static_cast<char>(c - 'A' + 'a');
        } else
            label += c;
    }
    return label;
}

// The tests look for lower case and their order matters: "a letter" stays as it is, "berries"
// becomes "some berries" before the vowel test is reached, and "acorn" becomes "an acorn".
std::string findWithArticle(std::string_view label)
{
    if (label.starts_with("a "))
        return std::string(label);
    if (label.ends_with("ies"))
        return "some " + std::string(label);
    if (!label.empty() && std::string_view("aeiou").find(label.front()) != std::string_view::npos)
        return "an " + std::string(label);
    return "a " + std::string(label);
}

// Where an id occurs twice in the tally, the first entry wins; decode instead lets the last one
// win, in the first one's place.
Finds::Finds(std::vector<FindAt> recent, std::vector<FindTally> tally)
{
    for (FindAt& item : recent) {
        if (isFindId(item.id))
            m_recent.push_back(std::move(item));
    }
    for (FindTally& entry : tally) {
        if (isFindId(entry.id) && tallyOf(entry.id) == nullptr)
            m_tally.push_back(std::move(entry));
    }
}

// Broken items are dropped one at a time and the rest kept: an item needs exactly its two or three
// parts, a known id and whole numbers that storedAs accepts.
Finds Finds::decode(std::string_view recentText, std::string_view tallyText)
{
    Finds finds;
    if (!recentText.empty()) {
        for (const std::string_view item : splitAt(recentText, ',')) {
            const auto parts = splitAt(item, ':');
            if (parts.size() != 2 || parts[0].empty() || !isFindId(parts[0]))
                continue;
            const auto ms = parseWholeInt(parts[1]);
            if (ms && storedAs(Stored::timeMs, *ms))
                finds.m_recent.push_back({ std::string(parts[0]), *ms });
        }
    }
    if (!tallyText.empty()) {
        for (const std::string_view item : splitAt(tallyText, ',')) {
            const auto parts = splitAt(item, ':');
            if (parts.size() != 3 || parts[0].empty() || !isFindId(parts[0]))
                continue;
            const auto count = parseWholeInt(parts[1]);
            const auto firstMs = parseWholeInt(parts[2]);
            if (!count || !firstMs || !storedAs(Stored::count, *count) || !storedAs(Stored::timeMs, *firstMs))
                continue;
            const FindTally entry { std::string(parts[0]), *count, *firstMs };
            auto it = std::find_if(finds.m_tally.begin(), finds.m_tally.end(),
                [&](const FindTally& held) { return held.id == entry.id; });
            if (it != finds.m_tally.end())
                *it = entry;
            else
                finds.m_tally.push_back(entry);
        }
    }
    // Without a usable tally the counts are rebuilt from the recent finds: an id held at 100 and
    // then at 200 gets a count of 2 and a first time of 100. Finds already dropped from the recent
    // list cannot be recovered this way.
    if (finds.m_tally.empty()) {
        for (const FindAt& item : finds.m_recent) {
            auto it = std::find_if(finds.m_tally.begin(), finds.m_tally.end(),
                [&](const FindTally& held) { return held.id == item.id; });
            if (it != finds.m_tally.end())
                ++it->count;
            else
                finds.m_tally.push_back({ item.id, 1, item.ms });
        }
    }
    return finds;
}

std::string Finds::encode() const
{
    std::string text;
    for (const FindAt& item : m_recent) {
        if (!text.empty())
            text += ',';
        text += item.id;
        text += ':';
        text += std::to_string(item.ms);
    }
    return text;
}

std::string Finds::encodeTally() const
{
    std::string text;
    for (const FindTally& entry : m_tally) {
        if (!text.empty())
            text += ',';
        text += entry.id;
        text += ':';
        text += std::to_string(entry.count);
        text += ':';
        text += std::to_string(entry.firstMs);
    }
    return text;
}

// An unknown id changes nothing. firstMs is set only when the tally entry is made; later finds
// just raise its count.
bool Finds::add(std::string_view id, std::int64_t ms)
{
    if (!isFindId(id))
        return false;
    auto it = std::find_if(m_tally.begin(), m_tally.end(), [id](const FindTally& held) { return held.id == id; });
    if (it != m_tally.end())
        ++it->count;
    else
        m_tally.push_back({ std::string(id), 1, ms });
    m_recent.push_back({ std::string(id), ms });
    // Trims from the front, where the oldest are, and removes as many as needed, since a decoded
    // list can be longer than maxRecent.
    if (m_recent.size() > maxRecent)
        m_recent.erase(m_recent.begin(), m_recent.end() - static_cast<std::ptrdiff_t>(maxRecent));
    return true;
}

std::set<std::string> Finds::have() const
{
    std::set<std::string> ids;
    for (const FindTally& entry : m_tally)
        ids.insert(entry.id);
    return ids;
}

const FindTally* Finds::tallyOf(std::string_view id) const
{
    for (const FindTally& entry : m_tally) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

// The latest find starts as the candidate and only a strictly higher count replaces it, so it wins
// ties: with the latest at 3, another id at 3 changes nothing, while one at 4 takes over.
std::optional<std::string> Finds::favourite() const
{
    if (m_tally.empty())
        return std::nullopt;
    std::string candidate = m_recent.empty() ? m_tally.front().id : m_recent.back().id;
    const FindTally* held = tallyOf(candidate);
    std::int64_t best = held != nullptr ? held->count : 0;
    for (const FindTally& entry : m_tally) {
        if (entry.count > best) {
            candidate = entry.id;
            best = entry.count;
        }
    }
    return candidate;
}

std::optional<std::string> Finds::revisit(std::int64_t nowMs, std::int64_t lastRevisitMs, double r) const
{
    if (nowMs - lastRevisitMs < revisitGapMs)
        return std::nullopt;
    std::vector<const std::string*> old;
    for (const FindAt& item : m_recent) {
        if (item.ms <= nowMs - revisitAgeMs)
            old.push_back(&item.id);
    }
    if (old.empty())
        return std::nullopt;
    double pick = clampTo(finiteOr(r, 0.0), 0.0, 1.0);
    const auto fav = favourite();
    // The favourite, if old enough, takes the lower half of the draw. The upper half is stretched
    // back to 0..1 for the whole list, so 0.75 becomes 0.5 and with four old finds picks index 2.
    if (fav && std::any_of(old.begin(), old.end(), [&](const std::string* id) { return *id == *fav; })) {
        if (pick < 0.5)
            return fav;
        pick = (pick - 0.5) * 2.0;
    }
    const auto count = static_cast<std::int64_t>(old.size());
    // A draw of exactly 1 would point one past the end, hence the clamp.
    const auto index = clampTo(static_cast<std::int64_t>(std::floor(pick * static_cast<double>(count))), std::int64_t { 0 }, count - 1);
    return *old[static_cast<std::size_t>(index)];
}

bool Finds::takeBackFuture(std::int64_t nowMs)
{
    bool changed = false;
    // takeBack stands before || so that it runs for every item; the other way round, the first
    // change would keep the later times from being looked at.
    for (FindAt& item : m_recent)
        changed = takeBack(item.ms, nowMs) || changed;
    for (FindTally& entry : m_tally)
        changed = takeBack(entry.firstMs, nowMs) || changed;
    return changed;
}

}
