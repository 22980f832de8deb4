#pragma once

#include "pet/eye_style.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

namespace pemmo {

class AmbientController;
class Clock;
class EyeConfigController;

// The desk engine's root view. It brings up the desk's services in order (settings,
// the owner's birthday, the ambient controller, the pet's temper) and then shows
// the desk pet, rebuilt whenever the style changes.
class DeskApp : public QWidget {
    Q_OBJECT
public:
    explicit DeskApp(const Clock& clock, QWidget* parent = nullptr);
    ~DeskApp() override;

    void start();
    bool isStarted() const { return m_started; }

    EyeConfigController& controller() { return *m_controller; }
    AmbientController* ambient() { return m_ambient.get(); }
    const std::optional<std::string>& ownerBirthday() const { return m_ownerBirthday; }
    // Picks the visible style with this id (never the custom one) for the backup's sync,
    // when another device chose a pet more recently; false when there is none.
    bool adoptStyleId(const std::string& id);
    // The view of the pet for the current style; replaced on a style change.
    QWidget* petView() const { return m_petView; }

    static constexpr std::string_view musicDefaultKey = "deskMusicDefault";

signals:
    void started();
    void petViewRebuilt();

private:
    void afterSettings();
    void afterBirthday();
    void afterAmbient();
    void buildPetView();

    const Clock& m_clock;
    std::unique_ptr<EyeConfigController> m_controller;
    std::unique_ptr<AmbientController> m_ambient;
    std::optional<std::string> m_ownerBirthday;
    std::optional<EyeStyle> m_builtStyle;
    QWidget* m_petView = nullptr;
    bool m_started = false;
};

// The moments the test variable asks for: "pat" gives strokes, any other word throws;
// the count after a colon, 12 when missing or unreadable.
struct SeededMoments {
    bool strokes = false;
    int count = 12;

    bool operator==(const SeededMoments&) const = default;
};
[[nodiscard]] std::optional<SeededMoments> seededMomentsFrom(const QByteArray& variable);

}
