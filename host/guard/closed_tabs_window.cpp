/*
 * Shows the stored closed tabs as table rows and hands the URL of a double-clicked row to the
 * desktop's opener. The constructor builds the table with no rows; showTabs() then loads the store
 * into m_tabs and fills row i from entry i. reopenRow() uses that same index to find the URL
 * again, so m_tabs and the rows must change together, and sorting the table alone would reopen the
 * wrong tab.
 */
#include "host/guard/closed_tabs_window.h"

#include "host/guard/desk_browser.h"
#include "toolkit/clock.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>

namespace pemmo {

namespace {

struct Column {
    const char* header;
    int widthPx;
};

// The values are used as column numbers, so their order must match that of `columns`.
enum class ColumnId : std::uint8_t { when, site, title, browser };

constexpr std::array<Column, 4> columns { {
    { "When", 120 },
    { "Site", 150 },
    { "Title", 330 },
    { "Browser", 90 },
} };

constexpr int labelIndentPx = 10;
constexpr int bottomMarginPx = 8;

// A URL without a host, such as "about:blank", is shown whole, so the cell still says something.
QString siteOrUrl(const ClosedTab& tab)
{
    return QString::fromStdString(DeskBrowser::site(tab.url).value_or(tab.url));
}

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}

ClosedTabsWindow::ClosedTabsWindow(ClosedTabs& store, DesktopOpener& opener, const Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_store(store)
    , m_opener(opener)
    , m_clock(clock)
    , m_table(new QTableWidget(0, static_cast<int>(columns.size()), this))
{
    QStringList headers;
    for (const Column& column : columns)
        headers << QString::fromLatin1(column.header);
    m_table->setHorizontalHeaderLabels(headers);
    for (std::size_t i = 0; i < columns.size(); ++i)
        m_table->setColumnWidth(static_cast<int>(i), columns[i].widthPx);
    m_table->verticalHeader()->hide();
    m_table->setAlternatingRowColors(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { reopenRow(row); });

    auto* hint = new QLabel(QStringLiteral("Double-click a tab to reopen it."), this);
    hint->setForegroundRole(QPalette::PlaceholderText);
    hint->setContentsMargins(labelIndentPx, 0, 0, 0);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, bottomMarginPx);
    stack->addWidget(m_table);
    stack->addWidget(hint);

    resize(widthPx, heightPx);
    // Needs the size set just above: on an available area of 1920 by 1080 at the origin, the
    // centres 959,539 and 359,209 put the window at 600,330.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void ClosedTabsWindow::showTabs()
{
    m_tabs = m_store.load();
    // One time for the whole fill, so that all rows are compared with the same day.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs());
    // A shorter list drops the surplus rows; in the rows that stay, setItem() deletes the old cell
    // and takes ownership of the new one.
    m_table->setRowCount(static_cast<int>(m_tabs.size()));
    for (int row = 0; row < static_cast<int>(m_tabs.size()); ++row) {
        const ClosedTab& tab = m_tabs[static_cast<std::size_t>(row)];
        const QString url = QString::fromStdString(tab.url);
        m_table->setItem(row, static_cast<int>(ColumnId::when), cell(ClosedTabs::when(tab.at, now)));
        m_table->setItem(row, static_cast<int>(ColumnId::site), cell(siteOrUrl(tab)));
        QTableWidgetItem* title = cell(tab.title.empty() ? url : QString::fromStdString(tab.title));
        title->setToolTip(url);
        m_table->setItem(row, static_cast<int>(ColumnId::title), title);
        m_table->setItem(row, static_cast<int>(ColumnId::browser), cell(QString::fromStdString(tab.browser)));
    }
    setWindowTitle(m_tabs.empty() ? QStringLiteral("Closed Tabs \u2014 none yet") : QStringLiteral("Closed Tabs \u2014 %1").arg(m_tabs.size()));
    show();
    raise();
    activateWindow();
}

void ClosedTabsWindow::reopenRow(int row)
{
    // Keeps the index within the entries of the last fill before it is used.
    if (row < 0 || row >= static_cast<int>(m_tabs.size()))
        return;
    ClosedTabs::reopen(m_tabs[static_cast<std::size_t>(row)].url, m_opener);
}

}
