#pragma once

#include "pet/core/moment.h"
#include "pet/mind/memory_op.h"
#include "pet/mind/pet_brain.h"
#include "pet/mind/pet_memory.h"
#include "pet/mind/soul.h"
#include "pet/mind/temper.h"
#include "toolkit/value.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

class Clock;
class TemperFile;

// The live inner state of one pet: its temper, long-term memory, short-term brain,
// learned tricks and the memory operations not yet written. The face model drives
// it every frame and through its touch and event hooks; it persists itself through
// the process's temper file, or through the host when the process has none.
// There is one store per pet id, kept for the life of the process.
class TemperStore : public QObject {
    Q_OBJECT
public:
    // The rule that tells which keepsakes a temper has earned at a time, as a bit
    // set including those already earned.
    using KeepsakeRule = std::function<std::int64_t(const Temper&, std::int64_t ms)>;
    // The pet id stored in the open custom shape document, if any.
    using CustomPetId = std::function<std::optional<std::string>()>;

    // Stores are made by forPet; one per pet id.
    explicit TemperStore(std::string petId, QObject* parent = nullptr);
    ~TemperStore() override;

    // Registry and activation.
    static TemperStore& forPet(const std::string& petId);
    static std::string identity(std::string_view styleId);
    // The store of the active pet.
    static TemperStore& instance();
    static const std::string& active();
    static void activate(const std::string& petId);

    // Process-wide collaborators; each starts at its default (no file, the system
    // clock, no keepsake earned, no custom document).
    static void setFile(TemperFile* file);
    static TemperFile* file();
    static void setClock(const Clock& clock);
    static void setKeepsakeRule(KeepsakeRule rule);
    static void setCustomPetId(CustomPetId source);
    // Forgets every store and collaborator.
    static void resetForTests();

    const std::string& petId() const { return m_petId; }
    const Temper& temper() const { return m_temper; }
    const PetMemory& memory() const { return m_memory; }
    const PetBrain& brain() const { return m_brain; }
    // The face model changes the brain through its calls, then saves it.
    PetBrain& brain() { return m_brain; }
    const std::vector<std::string>& learned() const { return m_learned; }
    void setLearned(std::vector<std::string> learned) { m_learned = std::move(learned); }
    const std::vector<MemoryOp>& pending() const { return m_pending; }
    bool isLoaded() const { return m_loaded; }
    bool isLoadStarted() const { return m_loadStarted; }

    // Reads the stored record; nothing when a load was started, unless forced.
    void load(bool force = false);
    // Once per frame with the frame time in seconds; returns the current temper.
    const Temper& onFrame(double dt);
    // Advances the temper to now and writes the record.
    void flush();
    // The pet stops being the chosen one.
    void release();

    bool onTouch();
    void remember(Moment moment, double strength = 1.0);
    // Remembers the moment only when its last time lies at least minGapMs back.
    bool rememberOnce(Moment moment, std::int64_t minGapMs);
    void wishMet(std::int64_t ms);
    void noteVisit(std::int64_t ms);
    void onMischief();
    void onRarity();
    void saveBrain();
    // The pet shows a wish, named as the usage statistics name it.
    void asked(std::string_view want);
    // A shown wish closed; an unanswered one is remembered as ignored.
    void askEnded(std::string_view want, bool answered);
    // Whether the pet may show another wish on the local day of ms.
    bool mayAsk(std::int64_t ms) const;

    // The clock is known to be right now: what it stamped in the memory and the birth
    // while it was ahead are taken back, here and in the stored record at the next write.
    void takeBackFuture();

    std::int64_t ageDays(std::int64_t ms) const;
    // The lived age at ms, in ms.
    std::int64_t ageMs(std::int64_t ms) const { return m_memory.ageMsAt(ms); }
    std::string_view relationship() const;
    // The phrase for how the pet stands with the user, from a temper and its feelings.
    static std::string_view relationshipOf(const Temper& temper);
    std::string_view describe() const;
    bool shouldGreetOnAppearing() const;
    DayFeelings dayFeelings(std::int64_t ms) const;
    bool isChosen() const;

signals:
    // The description, relationship phrase or age changed, a keepsake was earned,
    // a wish was met, or a load finished.
    void changed();

private:
    std::int64_t now() const;
    void finishLoad(const ValueMap& record);
    void write();
    void refreshFeelings(std::int64_t ms);
    void announce();

    // What listeners last heard: the phrases are fixed texts, so no text is built per frame.
    struct Announced {
        std::string_view description;
        std::string_view relationship;
        std::int64_t ageDays = 0;
        bool operator==(const Announced&) const = default;
    };

    std::string m_petId;
    Soul m_soul; // a pure function of the pet id
    PetBrain m_brain;
    PetMemory m_memory;
    std::vector<std::string> m_learned;
    std::vector<MemoryOp> m_pending;
    Temper m_temper;
    bool m_loadStarted = false;
    bool m_loaded = false;
    bool m_brainDirty = false;
    bool m_clockRight = false;
    double m_activeSeconds = 0.0;
    bool m_touched = false;
    double m_sinceFlush = 0.0;
    std::optional<Announced> m_lastAnnounce;
    std::uint64_t m_loadGeneration = 0;
    std::int64_t m_retryAfterMs = 0; // a failed write waits before the next frame retries it
};

}
