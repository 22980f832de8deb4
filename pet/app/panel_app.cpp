#include "pet/app/panel_app.h"

#include "pet/panels/pet_room_screen.h"

#include <QVBoxLayout>

namespace pemmo {

PanelApp::PanelApp(std::string screen, int days, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_screen(std::move(screen))
    , m_days(days)
    , m_clock(clock)
    , m_controller(clock)
    , m_cloud(clock)
{
    setWindowTitle(m_screen == "hunt" ? QStringLiteral("Treasure Hunt") : QStringLiteral("Room"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    resize(420, 820);
    QPointer<PanelApp> self(this);
    m_controller.init([self] {
        if (self)
            self->showScreen();
    });
}

PanelApp::~PanelApp()
{
    delete m_view;
    m_controller.dispose();
}

void PanelApp::showScreen()
{
    m_view = new PetRoomScreen(m_controller, m_days, RoomSources {}, this);
    layout()->addWidget(m_view);
    emit viewShown();
}

}
