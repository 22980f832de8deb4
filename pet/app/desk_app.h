#pragma once

#include "pet/style/eye_style.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

namespace pemmo {

class AmbientController;
class BinaryMessenger;
class Clock;
class Cloud;
class SecretVault;
class Social;
class SocialServices;
class SessionEvents;
class StageWindow;
class DeskChannel;
class DeskPet;
class DeskView;
class EyeConfigController;

// The desk engine's root view. It brings up the desk's services in order (settings,
// the owner's birthday, the pet's temper), shows the desk pet at once and, once the
// window shows it, starts the ambient controller and the cloud, whose services may
// answer late. A change of style builds a new desk pet.
class DeskApp : public QWidget {
    Q_OBJECT
public:
    DeskApp(const Clock& clock, BinaryMessenger& host, QWidget* parent = nullptr);
    ~DeskApp() override;
    // None when the view paints on screen, as this root view then does (it paints nothing
    // itself, and keeps Qt from holding a window-sized picture for it).
    [[nodiscard]] QPaintEngine* paintEngine() const override;

    void start();
    bool isStarted() const { return m_started; }
    // Whether the pet's first frame is on screen (or there was none to wait for).
    bool hasShownFirstFrame() const { return m_firstFrameShown; }

    // The longest the ambient services and the cloud wait for the first frame.
    static constexpr int firstFrameLatestMs = 2000;
    // Writes what the desk keeps in memory (the pet's temper and memory). Runs on the
    // application's aboutToQuit, so every way the program ends normally (a quit, Ctrl+C,
    // a session's stop) leaves the records as they were at the end.
    void flush();

    EyeConfigController& controller() { return *m_controller; }
    AmbientController* ambient() { return m_ambient.get(); }
    Cloud* cloud() { return m_cloud.get(); }
    SocialServices* social() { return m_social.get(); }
    const std::optional<std::string>& ownerBirthday() const { return m_ownerBirthday; }
    // Picks the visible style with this id (never the custom one) for the backup's sync,
    // when another device chose a pet more recently; false when there is none.
    bool adoptStyleId(const std::string& id);
    // The pet of the current style; replaced on a style change.
    DeskPet* pet() const { return m_pet.get(); }
    // The window the pet is shown through (see DeskView::setStageWindow), and whether only
    // what it covers shows (see DeskView::setShaped).
    void setStageWindow(StageWindow* window);
    void setShaped(bool shaped);

    static constexpr std::string_view musicDefaultKey = "deskMusicDefault";

signals:
    void started();
    // The pet's first frame is on screen: what it did not need may start.
    void firstFrame();
    void petRebuilt();

private:
    void afterSettings();
    void afterBirthday();
    void awaitFirstFrame();
    void firstFrameShown();
    void startAmbient();
    // The cloud account and its schedule: sync at start, every 900 s, on waking and unlocking.
    void startCloud();
    // The friends, after the cloud: the push stream, the friend list and the inbox while signed in.
    void startSocial();
    void buildPet();
    void resizeEvent(QResizeEvent* event) override;

    const Clock& m_clock;
    std::unique_ptr<EyeConfigController> m_controller;
    std::unique_ptr<AmbientController> m_ambient;
    std::unique_ptr<DeskChannel> m_host;
    std::unique_ptr<SecretVault> m_vault;
    std::unique_ptr<Cloud> m_cloud;
    std::unique_ptr<SocialServices> m_social;
    std::unique_ptr<SessionEvents> m_session;
    std::optional<std::string> m_ownerBirthday;
    DeskView* m_view = nullptr;
    std::unique_ptr<DeskPet> m_pet;
    bool m_started = false;
    bool m_firstFrameShown = false;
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
