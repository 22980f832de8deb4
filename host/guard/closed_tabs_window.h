#pragma once

#include "host/guard/closed_tabs.h"

#include <QWidget>
#include <vector>

class QTableWidget;

namespace pemmo {

class Clock;
class DesktopOpener;

// Every tab the guard closed, in a table of its own; a double click reopens one. Its
// rows are read when it is shown, and only then.
class ClosedTabsWindow : public QWidget {
    Q_OBJECT
public:
    ClosedTabsWindow(ClosedTabs& store, DesktopOpener& opener, const Clock& clock, QWidget* parent = nullptr);

    // Reads the list afresh and brings the window to the front.
    void showTabs();

    const std::vector<ClosedTab>& tabs() const { return m_tabs; }
    QTableWidget& table() { return *m_table; }

    static constexpr int widthPx = 720;
    static constexpr int heightPx = 420;

private:
    void reopenRow(int row);

    ClosedTabs& m_store;
    DesktopOpener& m_opener;
    const Clock& m_clock;
    std::vector<ClosedTab> m_tabs;
    QTableWidget* m_table = nullptr;
};

}
