#pragma once

#include "pet/settings/eye_config.h"
#include "pet/settings/style_tuning.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace pemmo {

class Clock;

enum class ForgetChoices : std::uint8_t { no, yes };

// Owns one engine's settings: announces every change, remembers per-style proportions and writes the record 220 ms after the last change.
class EyeConfigController : public QObject {
    Q_OBJECT
public:
    // Told the style id when the user picks another style, so the backup notes the choice.
    using ChoiceHook = std::function<void(const std::string& styleId)>;
    using Done = std::function<void()>;

    static constexpr int writeDelayMs = 220;

    explicit EyeConfigController(const Clock& clock, QObject* parent = nullptr);
    ~EyeConfigController() override;

    const EyeConfig& config() const { return m_config; }
    const StyleTuning& tuning() const { return m_tuning; }
    bool isDirty() const { return m_dirty; }

    static void setChoiceHook(ChoiceHook hook);

    // Loads the stored record, activates the chosen pet and the tuning, then notifies.
    void init(Done done = {});
    void update(EyeConfig next, ForgetChoices forget = ForgetChoices::no);
    void applyStyle(EyeStyle style, AdoptPalette adopt = AdoptPalette::yes);
    // Writes a pending change now.
    void flush(Done done = {});
    // Stops the timer and writes what is pending.
    void dispose();

    // The choice keys whose stored form differs between two records, stamped with now;
    // the current stamps when none differs.
    static std::map<std::string, std::int64_t> choicesFor(const EyeConfig& current, const EyeConfig& next, std::int64_t nowMs);

signals:
    void changed();

private:
    void putPetName() const;

    const Clock& m_clock;
    EyeConfig m_config;
    QTimer m_writeTimer;
    bool m_dirty = false;
    bool m_disposed = false;
    StyleTuning m_tuning;
};

}
