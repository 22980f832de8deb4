/*
 * Applies a settings change in memory at once and writes it to the store later. init fills the
 * record and the tuning from the store; applyStyle builds a new record and hands it to update,
 * which replaces the shared one, emits changed and arms the timer. flush does the write, whether
 * the timer, a caller or dispose asks for it, and skips it while the dirty flag is clear.
 */
#include "pet/settings/eye_config_controller.h"

#include "pet/host_link/config_store.h"
#include "pet/host_link/host_protocol.h"
#include "pet/host_link/native_bridge.h"
#include "pet/mind/pet_names.h"
#include "pet/mind/temper_store.h"
#include "pet/style/style_name.h"
#include "toolkit/clock.h"
#include "toolkit/engine_prefs.h"

#include <QPointer>

namespace pemmo {

namespace {

EyeConfigController::ChoiceHook& choiceHook()
{
    static EyeConfigController::ChoiceHook hook;
    return hook;
}

void activatePetOf(const EyeConfig& config)
{
    TemperStore::activate(TemperStore::identity(styleId(config.style)));
}

}

EyeConfigController::EyeConfigController(const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
{
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(writeDelayMs);
    connect(&m_writeTimer, &QTimer::timeout, this, [this] { flush(); });
}

EyeConfigController::~EyeConfigController()
{
    dispose();
}

void EyeConfigController::setChoiceHook(ChoiceHook hook)
{
    choiceHook() = std::move(hook);
}

void EyeConfigController::init(Done done)
{
    // The load answers through a callback, so the guarded pointer covers a controller destroyed in
    // between; done is then not called either.
    QPointer<EyeConfigController> self(this);
    EyeConfig::load(m_clock, [self, done = std::move(done)](const EyeConfig& loaded) {
        if (!self)
            return;
        self->m_config = loaded;
        activatePetOf(loaded);
        self->putPetName();
        self->m_tuning.load(EnginePrefs::store());
        emit self->changed();
        if (done)
            done();
    });
}

std::map<std::string, std::int64_t> EyeConfigController::choicesFor(
    const EyeConfig& current, const EyeConfig& next, std::int64_t nowMs)
{
    const ValueMap before = current.toPrefs();
    const ValueMap after = next.toPrefs();
    std::map<std::string, std::int64_t> chosen = current.chosen;
    // Stored forms are compared, so setting a value to what it already is keeps the old stamp.
    for (const std::string_view key : EyeConfig::choiceKeys()) {
        if (!(before[key] == after[key]))
            chosen[std::string(key)] = nowMs;
    }
    return chosen;
}

void EyeConfigController::update(EyeConfig next, ForgetChoices forget)
{
    // The new record's own stamps are never used.
    next.chosen = forget == ForgetChoices::yes ? std::map<std::string, std::int64_t> {}
                                               : choicesFor(m_config, next, m_clock.nowMs());
    // Stamps take part in the comparison: forgetting choices is a change even when no setting
    // differs, provided a stamp existed.
    if (next == m_config)
        return;
    m_config = std::move(next);
    activatePetOf(m_config);
    emit changed();
    m_tuning.remember(m_config);
    // A burst of changes is written once, after the last of them.
    m_dirty = true;
    // Starting a running timer restarts it: changes at 0 ms and 100 ms give one write at about 320
    // ms.
    m_writeTimer.start();
}

void EyeConfigController::applyStyle(EyeStyle style, AdoptPalette adopt)
{
    const bool isNewStyle = style != m_config.style;
    if (isNewStyle) {
        const std::string id(styleId(style));
        if (choiceHook())
            choiceHook()(id);
        NativeBridge::stat(usageEvent::petChosen, ValueMap { { usageParam::pet, id } });
    }
    EyeConfig next = m_config.withStyle(style, adopt);
    // Must follow withStyle so that the remembered proportions win over those already in the
    // record.
    if (isNewStyle)
        next = m_tuning.restore(next, style);
    update(std::move(next));
}

void EyeConfigController::flush(Done done)
{
    if (!m_dirty) {
        if (done)
            done();
        return;
    }
    // Not retried: a failed write leaves the change unwritten until the next one.
    m_dirty = false;
    m_writeTimer.stop();
    putPetName();
    // The lambda holds no pointer to the controller, so even the destructor can start this write.
    m_config.save([done = std::move(done)] {
        NativeBridge::refreshSurfaces(done);
    });
}

void EyeConfigController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_writeTimer.stop();
    flush();
}

void EyeConfigController::putPetName() const
{
    ConfigStore::put("petName", Value(stylename::petName(PetNames::instance(), m_config.style)));
}

}
