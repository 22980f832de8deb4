#pragma once

#include "pet/app/engine_cloud.h"
#include "pet/app/engine_friends.h"
#include "pet/panels/share_sheet.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace pemmo {

class Clock;

// The share window's root: a dark window that loads the settings, then shows the share
// sheet for them and closes when the sheet is done. Signed in, its friends client makes
// the sheet's invitations.
class ShareApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 420;
    static constexpr int height = 480;

    explicit ShareApp(const Clock& clock, QWidget* parent = nullptr);
    ~ShareApp() override;

    // The sheet, once the settings are loaded.
    [[nodiscard]] ShareSheet* sheet() const { return m_sheet; }

private:
    EngineCloud m_cloud;
    // Made with the settings, whose style friends see.
    std::unique_ptr<EngineFriends> m_friends;
    QPointer<ShareSheet> m_sheet;
};

}
