#pragma once

#include <QObject>

class QMenu;

namespace pemmo {

// Lets an open menu answer the shortcuts its rows show ("Quit  Ctrl+Q"): while a menu is
// open it holds the keyboard, yet Qt looks a row's shortcut up only through a window the
// menu belongs to, and a menu that pops up on its own (the pet's, the tray's) belongs to
// none. A key that is the shortcut of an enabled row anywhere in the menu, its submenus
// included, closes the menu and picks that row, as a click on it would.
class MenuShortcuts final : public QObject {
public:
    // Watches `menu` and the submenus it holds each time it opens; owned by the menu.
    static void install(QMenu& menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MenuShortcuts(QMenu& menu);
    void watchSubmenus();

    QMenu& m_menu;
};

}
