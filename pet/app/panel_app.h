#pragma once

#include "pet/app/engine_cloud.h"
#include "pet/app/engine_friends.h"
#include "pet/settings/eye_config_controller.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

namespace pemmo {

class Clock;

// The panel window's root: its own settings controller and sign-in, and the screen it
// was opened for ("hunt" for the treasure hunt, the pet's room for anything else) once
// the settings are loaded.
class PanelApp : public QWidget {
    Q_OBJECT
public:
    PanelApp(std::string screen, int days, const Clock& clock, QWidget* parent = nullptr);
    ~PanelApp() override;

    [[nodiscard]] const std::string& screen() const { return m_screen; }
    [[nodiscard]] int days() const { return m_days; }
    // The screen's view, once the settings are there.
    [[nodiscard]] QWidget* view() const { return m_view; }

signals:
    void viewShown();

private:
    void showScreen();
    // The hunt waits for the pet's finds, with a spinner meanwhile.
    void showHunt();
    void setView(QWidget* view);

    std::string m_screen;
    int m_days = 0;
    const Clock& m_clock;
    EyeConfigController m_controller;
    EngineCloud m_cloud;
    // The hunt's client, made when the hunt is shown.
    std::unique_ptr<EngineFriends> m_friends;
    QPointer<QWidget> m_view;
};

}
