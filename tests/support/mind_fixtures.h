#pragma once

#include "pet/core/moment.h"
#include "pet/mind/pet_memory.h"
#include "pet/mind/temper_file.h"
#include "pet/mind/temper_store.h"
#include "tests/support/fake_clock.h"
#include "toolkit/prefs_store.h"

#include <QTemporaryDir>
#include <cstdint>
#include <memory>

namespace pemmo::test {

// A temper file over a fresh preferences store in a temporary folder, serving the temper
// stores on the given clock for the life of the guard.
class TempTemperFile {
public:
    explicit TempTemperFile(const Clock& clock)
    {
        TemperStore::resetForTests();
        if (!m_dir.isValid())
            return;
        Result<std::unique_ptr<PrefsStore>> opened = PrefsStore::open(m_dir.filePath("prefs.sqlite"));
        if (!opened)
            return;
        m_prefs = std::move(opened).value();
        m_file = std::make_unique<TemperFile>(*m_prefs, clock);
        TemperStore::setClock(clock);
        TemperStore::setFile(m_file.get());
    }
    ~TempTemperFile() { TemperStore::resetForTests(); }
    TempTemperFile(const TempTemperFile&) = delete;
    TempTemperFile& operator=(const TempTemperFile&) = delete;

    bool isReady() const { return m_file != nullptr; }
    PrefsStore& prefs() const { return *m_prefs; }
    TemperFile& file() const { return *m_file; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PrefsStore> m_prefs;
    std::unique_ptr<TemperFile> m_file;
};

inline constexpr std::int64_t hourMs = 3'600'000;
inline constexpr std::int64_t dayMs = 86'400'000;
// Noon UTC of 14 November 2023 (a Tuesday): a local day well clear of the epoch.
inline constexpr std::int64_t baseMs = 1'699'963'200'000;

// Sets how often a moment happened on a day of the memory.
inline void setCount(PetMemory& memory, std::int64_t day, Moment moment, std::int64_t count)
{
    auto& counts = memory.days[day];
    counts.resize(momentCount, 0);
    counts[static_cast<std::size_t>(indexOf(moment))] = count;
}

}
