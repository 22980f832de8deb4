#include "host/menu_shortcuts.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>

namespace pemmo {

namespace {

// The enabled, visible row of the menu or its submenus whose shortcut is `keys`.
QAction* rowWithShortcut(const QMenu& menu, const QKeySequence& keys)
{
    for (QAction* row : menu.actions()) {
        if (!row->isEnabled() || !row->isVisible())
            continue;
        if (const QMenu* submenu = row->menu()) {
            if (QAction* found = rowWithShortcut(*submenu, keys))
                return found;
        } else if (!row->shortcut().isEmpty() && row->shortcut() == keys) {
            return row;
        }
    }
    return nullptr;
}

}

void MenuShortcuts::install(QMenu& menu)
{
    new MenuShortcuts(menu);
}

MenuShortcuts::MenuShortcuts(QMenu& menu)
    : QObject(&menu)
    , m_menu(menu)
{
    menu.installEventFilter(this);
    // Submenus may be filled as their menu opens.
    connect(&menu, &QMenu::aboutToShow, this, &MenuShortcuts::watchSubmenus);
    watchSubmenus();
}

void MenuShortcuts::watchSubmenus()
{
    for (QMenu* submenu : m_menu.findChildren<QMenu*>())
        submenu->installEventFilter(this);
}

bool MenuShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers
        = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Plain keys stay the menu's own: arrows, Return and a row's underlined letter.
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    QAction* row = rowWithShortcut(m_menu, QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key->key()))));
    if (!row)
        return false;
    // As a click does: the menus close first, then the row acts.
    for (QMenu* submenu : m_menu.findChildren<QMenu*>())
        submenu->hide();
    m_menu.hide();
    row->trigger();
    return true;
}

}
