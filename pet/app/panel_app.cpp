/*
 * Loads the settings, then fills a one-column window with either the treasure hunt or the pet's
 * room. The constructor starts the load, and its callback picks the screen by name. The hunt first
 * shows a spinner while the bridge fetches the pet's habits, then builds its sources and replaces
 * the spinner. Both ways swap widgets through setView and end with viewShown, which is not raised
 * for the spinner.
 */
#include "pet/app/panel_app.h"

#include "pet/cloud/hunt.h"
#include "pet/cloud/social.h"
#include "pet/host_link/native_bridge.h"
#include "pet/mind/finds.h"
#include "pet/mind/temper_store.h"
#include "pet/panels/hunt_screen.h"
#include "pet/panels/pet_room_screen.h"
#include "pet/ui/spinner.h"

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
    // The load can answer after the window is closed, so the callback holds a guarded pointer, not
    // a bare this.
    QPointer<PanelApp> self(this);
    m_controller.init([self] {
        if (self)
            self->showScreen();
    });
}

PanelApp::~PanelApp()
{
    // The view goes first: the room screen is handed m_controller, and the hunt's sources hold
    // pointers got from m_friends. Left to QWidget's own destructor as a child, it would outlive
    // both members.
    delete m_view;
    m_controller.dispose();
}

void PanelApp::setView(QWidget* view)
{
    // Null on the first call, which delete takes without harm. Deleting a shown view also takes it
    // out of the layout, so the column holds one view at a time.
    delete m_view;
    m_view = view;
    layout()->addWidget(view);
    view->show();
}

void PanelApp::showScreen()
{
    if (m_screen == "hunt") {
        showHunt();
        return;
    }
    setView(new PetRoomScreen(m_controller, m_days, RoomSources {}, this));
    emit viewShown();
}

void PanelApp::showHunt()
{
    auto* waiting = new QWidget(this);
    auto* middle = new QVBoxLayout(waiting);
    middle->addWidget(new Spinner(waiting), 0, Qt::AlignCenter);
    setView(waiting);
    // The style is looked up when it is asked for, so the controller and this window must outlive
    // the client.
    m_friends = std::make_unique<EngineFriends>(m_cloud, m_clock,
        [this] { return std::string(styleId(m_controller.config().style)); });
    const EyeConfig config = m_controller.config();
    QPointer<PanelApp> self(this);
    NativeBridge::habits(TemperStore::identity(styleId(config.style)), [self, config](DeskHabits habits) {
        if (!self)
            return;
        HuntSources sources;
        if (Hunt* hunt = self->m_friends->hunt()) {
            // These sources keep the bare hunt pointer, so m_friends must not be replaced while a
            // hunt screen is up.
            sources = HuntSources::of(*hunt);
            // The desk keeps the friends; the panel reads them afresh before it buries.
            sources.bury = [hunt, social = self->m_friends->social()](const Hunt::FindCounts& counts,
                               const std::string& style, std::function<void(std::vector<std::string>)> done) {
                social->loadFriends([hunt, counts, style, done](bool) { hunt->buryForFriends(counts, style, done); });
            };
        } else {
            // Without a store there is no account: the screen shows its empty card.
            sources.load = [](const std::vector<std::string>&, std::function<void(const std::optional<HuntState>&)> done) {
                done(std::nullopt);
            };
            sources.dig = [](const std::string&, int, const std::vector<std::string>&,
                              std::function<void(Result<DigResult>)> done) {
                done(Failure { "hunt", "Could not dig. Are you online?" });
            };
            sources.bury = [](const Hunt::FindCounts&, const std::string&, std::function<void(std::vector<std::string>)> done) {
                done({});
            };
        }
        sources.clock = &self->m_clock;
        self->setView(new HuntScreen(config, Finds::decode(habits.finds, habits.tally), std::move(sources), self));
        emit self->viewShown();
    });
}

}
