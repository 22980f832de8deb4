#include "host/pop_up_menu.h"

#include "host/menu_shortcuts.h"
#include "toolkit/post_later.h"

#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QWidgetAction>
#include <algorithm>
#include <cmath>
#include <optional>

namespace pemmo {

namespace {

// Below this the characters of text: letters, digits, punctuation and spaces of every
// script the menus write in.
constexpr char32_t firstSymbol = 0x2000;

// A label as it stands: friends' names may hold "&", which a menu would take for the
// mark of a shortcut letter.
QString shownLabel(const std::string& label)
{
    return QString::fromStdString(label).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The colour emoji font the program's emoji are drawn from.
constexpr QLatin1String emojiFamily("Noto Color Emoji");
// An emoji's share of its icon's side: a colour emoji's ink fills its whole em.
constexpr double emojiShare = 0.9;

// A row led by one emoji and two spaces ("🥔  Pass the Hot Potato"): the emoji and the rest.
struct LedRow {
    QString glyph;
    QString text;
};

std::optional<LedRow> ledRow(const QString& label)
{
    const qsizetype gap = label.indexOf(QStringLiteral("  "));
    if (gap <= 0)
        return std::nullopt;
    const QString glyph = label.left(gap);
    // One character as the reader sees it (an emoji with its selector or modifiers), and
    // none of the letters, digits or signs of text.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, glyph);
    if (characters.toNextBoundary() != glyph.size() || glyph.toUcs4().front() < firstSymbol)
        return std::nullopt;
    return LedRow { glyph, label.mid(gap + 2) };
}

// The emoji drawn in the colour font, centred on a square icon of `side` points.
QIcon emojiIcon(const QString& glyph, int side, qreal ratio)
{
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font;
    font.setFamilies({ emojiFamily });
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(emojiShare * side))));
    painter.setFont(font);
    painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, glyph);
    painter.end();
    return QIcon(pixmap);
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
        // A leading emoji shows in colour as the row's icon: the desktop's text font may
        // hold plain, narrower glyphs of some emoji, which left the rows' text uneven.
        const std::optional<LedRow> led = ledRow(QString::fromStdString(item.label));
        const std::string label = led ? led->text.toStdString() : item.label;
        QAction* action = nullptr;
        if (!item.items.empty()) {
            auto* submenu = new QMenu(shownLabel(label), &menu);
            fill(*submenu, item.items, chosen, sliderMoved, hostRow);
            action = menu.addMenu(submenu);
        } else {
            action = menu.addAction(shownLabel(label));
            if (item.id) {
                action->setData(QString::fromStdString(*item.id));
                QObject::connect(action, &QAction::triggered, action, [chosen, id = *item.id] { chosen(id); });
            }
        }
        if (led)
            action->setIcon(emojiIcon(led->glyph, menu.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &menu),
                menu.devicePixelRatioF()));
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
    MenuShortcuts::install(*opening->menu);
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
