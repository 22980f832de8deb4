#include "host/pop_up_menu.h"

#include "toolkit/post_later.h"

#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QSlider>
#include <QWidgetAction>
#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// A label as it stands: friends' names may hold "&", which a menu would take for the
// mark of a shortcut letter.
QString shownLabel(const std::string& label)
{
    return QString::fromStdString(label).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A slider row: the label is not shown, only the slider, which reports while dragged.
QWidgetAction* sliderAction(QMenu& menu, const MenuItem& item, const PopUpMenu::SliderMoved& sliderMoved)
{
    const MenuSlider range = *item.slider;
    // An inverted range pins to its lower end.
    const double low = range.min;
    const double high = std::max(range.min, range.max);
    const double span = high - low;

    auto* action = new QWidgetAction(&menu);
    action->setText(QString::fromStdString(item.label));
    auto* view = new QWidget(&menu);
    view->setFixedSize(PopUpMenu::sliderViewSize);
    auto* slider = new QSlider(Qt::Horizontal, view);
    slider->setGeometry(PopUpMenu::sliderRect);
    slider->setRange(0, PopUpMenu::sliderSteps);
    slider->setTracking(true);
    const double at = span > 0 ? (std::clamp(range.value, low, high) - low) / span : 0;
    slider->setValue(static_cast<int>(std::lround(at * PopUpMenu::sliderSteps)));
    slider->setEnabled(span > 0);
    // Connected after the first value is set, so only the user's moves are reported.
    QObject::connect(slider, &QSlider::valueChanged, slider, [sliderMoved, id = item.sliderId(), low, span](int step) {
        if (sliderMoved)
            sliderMoved(SliderMove { id, low + span * step / PopUpMenu::sliderSteps });
    });
    action->setDefaultWidget(view);
    menu.addAction(action);
    return action;
}

}

struct PopUpMenu::Opening {
    std::unique_ptr<QMenu> menu;
    std::optional<std::string> picked;
    Answer answer;
    bool answered = false;
};

PopUpMenu::PopUpMenu(SliderMoved sliderMoved, std::function<void()> closed, HostRow hostRow, QObject* parent)
    : QObject(parent)
    , m_sliderMoved(std::move(sliderMoved))
    , m_closed(std::move(closed))
    , m_hostRow(std::move(hostRow))
{
}

PopUpMenu::~PopUpMenu()
{
    if (m_open && !m_open->answered && m_open->answer) {
        m_open->answered = true;
        m_open->answer(std::nullopt);
    }
}

void PopUpMenu::fill(QMenu& menu, const std::vector<MenuItem>& items, const std::function<void(const std::string&)>& chosen,
    const SliderMoved& sliderMoved, const HostRow& hostRow)
{
    for (const MenuItem& item : items) {
        if (item.isSeparator()) {
            menu.addSeparator();
            continue;
        }
        if (item.id && hostRow && hostRow(menu, *item.id))
            continue;
        if (item.slider) {
            sliderAction(menu, item, sliderMoved);
            continue;
        }
        QAction* action = nullptr;
        if (!item.items.empty()) {
            auto* submenu = new QMenu(shownLabel(item.label), &menu);
            fill(*submenu, item.items, chosen, sliderMoved, hostRow);
            action = menu.addMenu(submenu);
        } else {
            action = menu.addAction(shownLabel(item.label));
            if (item.id) {
                action->setData(QString::fromStdString(*item.id));
                QObject::connect(action, &QAction::triggered, action, [chosen, id = *item.id] { chosen(id); });
            }
        }
        if (item.key && !item.key->empty())
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + QString::fromStdString(*item.key).toUpper()));
        // Only a ticked item is checkable, so an unticked one shows no empty box.
        if (item.on) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        action->setEnabled(item.isEnabled());
    }
}

void PopUpMenu::show(const std::vector<MenuItem>& items, QPoint at, Answer answer)
{
    if (m_open) {
        const std::shared_ptr<Opening> before = m_open;
        before->menu->hide();
        finish(before);
    }

    auto opening = std::make_shared<Opening>();
    opening->menu = std::make_unique<QMenu>();
    opening->answer = std::move(answer);
    std::weak_ptr<Opening> weak = opening;
    fill(*opening->menu, items,
        [weak](const std::string& id) {
            if (const std::shared_ptr<Opening> open = weak.lock())
                open->picked = id;
        },
        m_sliderMoved, m_hostRow);
    // The menu hides before its chosen item fires: the answer waits a turn for it.
    connect(opening->menu.get(), &QMenu::aboutToHide, this, [this, weak] {
        postLater([self = QPointer<PopUpMenu>(this), weak] {
            if (const std::shared_ptr<Opening> open = weak.lock(); self && open)
                self->finish(open);
        });
    });
    m_open = opening;
    opening->menu->popup(at);
}

QMenu* PopUpMenu::openMenu() const
{
    return m_open ? m_open->menu.get() : nullptr;
}

void PopUpMenu::finish(const std::shared_ptr<Opening>& opening)
{
    if (opening->answered)
        return;
    opening->answered = true;
    if (m_open == opening)
        m_open.reset();
    // Not deleted at once: it may be inside its own signal.
    opening->menu.release()->deleteLater();
    if (m_closed)
        m_closed();
    if (opening->answer)
        opening->answer(opening->picked);
}

}
