#pragma once

#include "pet/host_link/host_messages.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace pemmo {

// The menus the desk asks for: built from its item maps, shown at the cursor, and
// answered with the chosen id once the menu has closed. A slider row reports every
// move at once, while the menu stays open.
class PopUpMenu : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(const std::optional<std::string>& chosenId)>;
    using SliderMoved = std::function<void(const SliderMove& move)>;
    // Adds the host's own row for that id ("host:…") to the menu; false when it has none,
    // and the row is then an ordinary one.
    using HostRow = std::function<bool(QMenu& menu, const std::string& id)>;

    // `closed` runs after each menu has closed, before its answer goes out.
    PopUpMenu(SliderMoved sliderMoved, std::function<void()> closed, HostRow hostRow = {}, QObject* parent = nullptr);
    // A menu still open is answered with nothing.
    ~PopUpMenu() override;
    PopUpMenu(const PopUpMenu&) = delete;
    PopUpMenu& operator=(const PopUpMenu&) = delete;

    // Pops the menu up at that global point without waiting for it; a menu still
    // open closes unchosen first.
    void show(const std::vector<MenuItem>& items, QPoint at, Answer answer);
    // The menu now open; null when none is.
    [[nodiscard]] QMenu* openMenu() const;

    // Adds the items to the menu, submenus included; a chosen item calls `chosen` with its id.
    static void fill(QMenu& menu, const std::vector<MenuItem>& items, const std::function<void(const std::string&)>& chosen,
        const SliderMoved& sliderMoved, const HostRow& hostRow = {});

    static constexpr QSize sliderViewSize { 220, 30 };
    static constexpr QRect sliderRect { 18, 5, 186, 20 };
    // The slider moves in this many steps between its two ends.
    static constexpr int sliderSteps = 1000;

private:
    struct Opening;

    void finish(const std::shared_ptr<Opening>& opening);

    SliderMoved m_sliderMoved;
    std::function<void()> m_closed;
    HostRow m_hostRow;
    std::shared_ptr<Opening> m_open;
};

}
