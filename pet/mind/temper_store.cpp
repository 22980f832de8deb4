/*
 * Keeps one store per pet id and carries its state from a stored record, through frames, touches
 * and remembered moments, back to storage. onFrame starts the load, gathers frame seconds and
 * calls flush, which advances the temper, refreshes the feelings drawn from the memory and ends in
 * write. Moments enter the live memory at once and wait in m_pending until a write takes them, so
 * finishLoad can replay them over a record that arrives late. Until a load has finished, flush and
 * write only ask for one. The file, clock, rules and active id sit in one registry the stores
 * share.
 */
#include "pet/mind/temper_store.h"

#include "pet/core/clock_slack.h"
#include "pet/core/want.h"

#include "pet/host_link/native_bridge.h"
#include "pet/mind/soul.h"
#include "pet/mind/temper_file.h"
#include "pet/mind/tricks.h"
#include "pet/mind/wants.h"
#include "toolkit/clock.h"
#include "toolkit/local_day.h"

#include <QPointer>

#include <map>
#include <memory>
#include <utility>

namespace pemmo {

namespace {

constexpr double flushEverySeconds = 60;
constexpr std::int64_t writeRetryMs = 5'000;
constexpr double neglectRemembered = 0.6;
constexpr int keepsakeBits = 31;

// The process-wide state of the mind: the stores by pet id and what they share.
struct Registry {
    std::map<std::string, std::unique_ptr<TemperStore>, std::less<>> pets;
    // No pet is active until the settings controller activates the chosen one.
    std::string active;
    TemperFile* file = nullptr;
    const Clock* clock = nullptr;
    TemperStore::KeepsakeRule keepsakeRule;
    TemperStore::CustomPetId customPetId;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

}

// The soul is built from m_petId because the parameter has been moved from by then; this depends
// on m_petId being declared before m_soul.
TemperStore::TemperStore(std::string petId, QObject* parent)
    : QObject(parent)
    , m_petId(std::move(petId))
    , m_soul(Soul::forId(m_petId))
{
}

TemperStore::~TemperStore() = default;

// The returned reference survives the adding of other pets, since the map holds pointers to the
// stores; resetForTests ends it.
TemperStore& TemperStore::forPet(const std::string& petId)
{
    auto& pets = registry().pets;
    auto found = pets.find(petId);
    if (found == pets.end())
        found = pets.emplace(petId, std::make_unique<TemperStore>(petId)).first;
    return *found->second;
}

// A custom style is told apart by its document: a source answering "a1" gives "custom:a1", while
// no source or no id gives "custom:legacy".
std::string TemperStore::identity(std::string_view styleId)
{
    if (styleId != "custom")
        return std::string(styleId);
    const auto& source = registry().customPetId;
    const std::optional<std::string> docPetId = source ? source() : std::nullopt;
    return "custom:" + docPetId.value_or("legacy");
}

TemperStore& TemperStore::instance()
{
    // A custom id is resolved on each call, so the store follows the document id the source
    // reports now.
    const std::string& id = registry().active;
    if (id.starts_with("custom"))
        return forPet(identity("custom"));
    return forPet(id);
}

const std::string& TemperStore::active()
{
    return registry().active;
}

void TemperStore::activate(const std::string& petId)
{
    Registry& r = registry();
    if (petId == r.active)
        return;
    const bool hadPet = !r.active.empty();
    // Must be looked up before the active id changes, because instance() goes by that id.
    TemperStore& old = instance();
    r.active = petId;
    if (hadPet) {
        // The release is queued before the flush so that one write carries both.
        old.release();
        old.flush();
    }
    instance().load();
}

void TemperStore::setFile(TemperFile* file)
{
    registry().file = file;
}

TemperFile* TemperStore::file()
{
    return registry().file;
}

// Only the address is kept, so the clock must outlive its use by the stores.
void TemperStore::setClock(const Clock& clock)
{
    registry().clock = &clock;
}

bool TemperStore::mayAsk(std::int64_t ms) const
{
    return want::mayAsk(m_memory, ms);
}

void TemperStore::setKeepsakeRule(KeepsakeRule rule)
{
    registry().keepsakeRule = std::move(rule);
}

void TemperStore::setCustomPetId(CustomPetId source)
{
    registry().customPetId = std::move(source);
}

void TemperStore::resetForTests()
{
    Registry& r = registry();
    r.pets.clear();
    r.active.clear();
    r.file = nullptr;
    r.clock = nullptr;
    r.keepsakeRule = nullptr;
    r.customPetId = nullptr;
}

std::int64_t TemperStore::now() const
{
    const Clock* clock = registry().clock;
    return clock ? clock->nowMs() : SystemClock::instance().nowMs();
}

bool TemperStore::isChosen() const
{
    return m_petId == registry().active;
}

void TemperStore::load(bool force)
{
    if (m_loadStarted && !force)
        return;
    // Holds back flush and write until finishLoad has run, so a half-known state is not stored
    // over the record.
    m_loaded = false;
    m_loadStarted = true;
    // A forced reload raises the number, so a late host answer to an earlier request no longer
    // matches and is dropped.
    const std::uint64_t generation = ++m_loadGeneration;
    if (TemperFile* file = registry().file) {
        // With a file the load is complete before this call returns; through the host it may
        // finish much later.
        finishLoad(file->load(m_petId));
        return;
    }
    // Engines without a temper file ask the host, which answers later (or with
    // an empty record).
    QPointer<TemperStore> self(this);
    NativeBridge::temperRead(m_petId, [self, generation](ValueMap record) {
        if (self && self->m_loadGeneration == generation)
            self->finishLoad(record);
    });
}

void TemperStore::finishLoad(const ValueMap& record)
{
    const std::int64_t t = now();
    // A brain changed since its last write wins over the stored one, which is then left unread.
    if (const std::string* brainText = record["petBrain"].asText(); !m_brainDirty && brainText && !brainText->empty()) {
        const bool held = m_brain.held;
        m_brain = PetBrain::fromJson(*brainText);
        // Being held is the live state of the user's hand, never a stored one.
        m_brain.held = held;
    }
    m_temper = Temper::fromMap(record);
    const std::string* memoryText = record["petMemory"].asText();
    m_memory = (memoryText ? PetMemory::decode(*memoryText) : std::nullopt).value_or(PetMemory {});
    const std::string* tricksText = record["petTricks"].asText();
    m_learned = tricksText ? Tricks::learnedOf(*tricksText) : std::vector<std::string> {};
    // Moments remembered while the load was under way stay queued for the next write.
    for (const MemoryOp& op : m_pending)
        m_memory.apply(op, m_soul, m_temper.bond);
    // Comes before the feelings are refreshed, as they are computed from this memory.
    if (isChosen())
        m_memory.chosen(t);
    refreshFeelings(t);
    // Has to be set before write(), which would otherwise turn back to load() and store nothing.
    m_loaded = true;
    if (m_brainDirty)
        write();
    // An empty last announcement equals nothing, so listeners hear of a finished load even when no
    // phrase or age changed.
    m_lastAnnounce.reset();
    announce();
}

const Temper& TemperStore::onFrame(double dt)
{
    if (!m_loadStarted)
        load();
    // A negative, infinite or NaN frame time counts as zero; a single NaN would otherwise stay in
    // both sums.
    const double seconds = std::isfinite(dt) && dt > 0 ? dt : 0.0;
    m_activeSeconds += seconds;
    m_sinceFlush += seconds;
    // After a failed write, waiting operations alone do not cause a flush until the retry time; a
    // touch or the 60 seconds still do.
    const bool opsWaiting = !m_pending.empty() && (m_retryAfterMs == 0 || now() >= m_retryAfterMs);
    if (m_sinceFlush >= flushEverySeconds || m_touched || opsWaiting)
        flush();
    announce();
    return m_temper;
}

void TemperStore::flush()
{
    if (!m_loaded) {
        load();
        return;
    }
    const std::int64_t t = now();
    // Measured from the old stamp before the temper is replaced: atMs 1'000 and t 61'000 give 60
    // seconds. A temper without a stamp has no elapsed time.
    const double elapsedSeconds = m_temper.atMs != 0 ? static_cast<double>(t - m_temper.atMs) / 1000.0 : 0.0;
    const double keep = PetMemory::bondKeep(m_temper.feelings.hurt, elapsedSeconds);
    m_temper = m_temper.advanced(t, m_touched, m_activeSeconds).withBondKept(keep);
    if (m_temper.neglect(t) >= neglectRemembered)
        rememberOnce(Moment::neglected, msPerDay);
    if (isChosen())
        m_memory.chosen(t);
    refreshFeelings(t);
    if (m_activeSeconds > 0)
        m_temper = m_temper.visited(t);

    const auto& rule = registry().keepsakeRule;
    const std::int64_t earned = rule ? rule(m_temper, t) : m_temper.keepsakes;
    if (earned != m_temper.keepsakes) {
        // Each newly set bit is remembered with its number as the strength. From 5 (bits 0 and 2)
        // to 13 (bits 0, 2 and 3), only bit 3 is new. The old set must stay in m_temper until the
        // loop ends.
        for (int bit = 0; bit < keepsakeBits; ++bit) {
            const std::int64_t mask = std::int64_t { 1 } << bit;
            if ((earned & mask) && !(m_temper.keepsakes & mask))
                remember(Moment::keepsake, bit);
        }
        m_temper = m_temper.withKeepsakes(earned);
        m_lastAnnounce.reset();
        emit changed();
    }
    // The seconds and the touch are already worked into the temper, so they are cleared even if
    // the write below fails.
    m_activeSeconds = 0.0;
    m_touched = false;
    m_sinceFlush = 0.0;
    write();
}

void TemperStore::write()
{
    if (!m_loaded) {
        load();
        return;
    }
    const bool brainWasDirty = m_brainDirty;
    m_brainDirty = false;
    ValueMap map = m_temper.toMap();
    map.set("petId", m_petId);
    map.set("petBrain", m_brain.toJson());
    if (!m_pending.empty())
        map.set("petMemoryOps", MemoryOp::encodeList(m_pending));
    map.set("petChosen", isChosen());
    if (std::exchange(m_clockRight, false))
        map.set("petClockRight", true);
    std::vector<MemoryOp> sent = std::move(m_pending);
    // A moved-from vector has no promised content, so it is emptied explicitly before new
    // operations are queued.
    m_pending.clear();

    TemperFile* file = registry().file;
    if (!file) {
        // The host path reports no result here, so the operations count as handed over.
        NativeBridge::temperWrite(std::move(map));
        return;
    }
    if (file->write(map)) {
        m_retryAfterMs = 0;
        return;
    }
    // Nothing that was not stored counts as written: the operations go back to the
    // front of the queue and the next flush, a little later, tries again.
    m_pending.insert(m_pending.begin(), sent.begin(), sent.end());
    // Keeps the live brain protected from a reload while it is still unstored.
    m_brainDirty = m_brainDirty || brainWasDirty;
    // A failure at 100'000 ms lets waiting operations try again from 105'000 ms, rather than on
    // the next frame.
    m_retryAfterMs = now() + writeRetryMs;
}

// A store whose load never started has nothing to let go of. Feelings are not refreshed here; the
// flush that activate() makes next does that.
void TemperStore::release()
{
    if (!m_loadStarted)
        return;
    const MemoryOp op { MemoryOp::releasedMoment, now(), 1.0 };
    m_memory.apply(op, m_soul, m_temper.bond);
    m_pending.push_back(op);
}

// Only raises a flag, so several touches between two frames count as one; the next onFrame flushes
// because of it.
bool TemperStore::onTouch()
{
    m_touched = true;
    return true;
}

// Applied at once so that feelings answer without waiting for storage, and queued so that the
// write and any replay after a load carry the same operation.
void TemperStore::remember(Moment moment, double strength)
{
    const std::int64_t t = now();
    const MemoryOp op { indexOf(moment), t, strength };
    m_memory.apply(op, m_soul, m_temper.bond);
    m_pending.push_back(op);
    refreshFeelings(t);
}

bool TemperStore::rememberOnce(Moment moment, std::int64_t minGapMs)
{
    // With a gap of one day, a moment last remembered 20 hours ago is refused.
    if (now() - m_memory.lastTimeOf(moment) < minGapMs)
        return false;
    remember(moment);
    return true;
}

void TemperStore::wishMet(std::int64_t ms)
{
    m_temper = m_temper.wishMet(ms);
    m_touched = true;
    emit changed();
}

void TemperStore::noteVisit(std::int64_t ms)
{
    Temper next = m_temper;
    next.visitAtMs = ms;
    m_temper = next;
}

void TemperStore::onMischief()
{
    m_temper = m_temper.spentMischief();
    // A touch still waiting for a flush is dropped, and write() is called directly, so the temper
    // is not advanced here.
    m_touched = false;
    write();
}

void TemperStore::onRarity()
{
    Temper next = m_temper;
    next.rareAtMs = now();
    m_temper = next;
    write();
}

void TemperStore::saveBrain()
{
    // Set before write(): if the load is still under way, write() returns early and finishLoad
    // sees the flag, keeps this brain and stores it.
    m_brainDirty = true;
    write();
}

void TemperStore::asked(std::string_view want)
{
    // This is the moment want::mayAsk counts against the day's budget.
    remember(Moment::asked);
    NativeBridge::stat("ask_shown", ValueMap { { "want", want } });
}

void TemperStore::askEnded(std::string_view want, bool answered)
{
    if (!answered)
        remember(Moment::askIgnored);
    NativeBridge::stat(answered ? "ask_answered" : "ask_ignored", ValueMap { { "want", want } });
}

// The feelings are a value derived from memory, soul and bond, so code that changes the memory
// calls this afterwards.
void TemperStore::refreshFeelings(std::int64_t ms)
{
    Temper next = m_temper;
    next.feelings = m_memory.feelings(ms, m_soul, m_temper.bond);
    m_temper = next;
}

void TemperStore::takeBackFuture()
{
    if (!m_loaded)
        return;
    const std::int64_t t = now();
    m_memory.takeBackFuture(t);
    // Other devices refuse a pet born after their now, as they refuse its other stamps.
    takeBack(m_temper.bornMs, t);
    m_clockRight = true;
}

std::int64_t TemperStore::ageDays(std::int64_t ms) const
{
    return m_memory.ageDaysAt(ms);
}

std::string_view TemperStore::relationship() const
{
    return relationshipOf(m_temper);
}

// The first match wins, so hurt outranks closeness: bond 0.7 with hurt 0.3 gives "a little wary of
// you". Likewise warmth 0.5 is named before a bond of 0.4.
std::string_view TemperStore::relationshipOf(const Temper& temper)
{
    const Feelings& f = temper.feelings;
    if (f.hurt >= 0.6)
        return "keeping its distance";
    if (f.hurt >= 0.25)
        return "a little wary of you";
    if (temper.bond >= 0.66)
        return "devoted to you";
    if (f.warmth >= 0.45)
        return "warming to you";
    if (temper.bond >= 0.33)
        return "fond of you";
    if (f.stage == LifeStage::newborn)
        return "getting to know you";
    return "at ease with you";
}

std::string_view TemperStore::describe() const
{
    return m_temper.describe(now());
}

bool TemperStore::shouldGreetOnAppearing() const
{
    return m_temper.shouldGreet(now());
}

DayFeelings TemperStore::dayFeelings(std::int64_t ms) const
{
    return DayFeelings::of(m_memory, m_temper.feelings, ms, m_temper.energy);
}

// Runs on each frame but signals only on a difference; the comparison is by text, not by address.
void TemperStore::announce()
{
    const std::int64_t t = now();
    const Announced current { m_temper.describe(t), relationship(), ageDays(t) };
    if (m_lastAnnounce == current)
        return;
    m_lastAnnounce = current;
    emit changed();
}

}
