/*
 * Sets up the window at once and fills it when the settings arrive. The friends client is made
 * before the sheet, because the sheet's sources take its social part; until then the column is
 * empty and sheet() gives null.
 */
#include "pet/app/share_app.h"

#include "pet/panels/share_sheet.h"
#include "pet/settings/eye_config.h"

#include <QPointer>
#include <QVBoxLayout>

namespace pemmo {

ShareApp::ShareApp(const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_cloud(clock)
{
    setWindowTitle(QStringLiteral("Share a Clip"));
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // names.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ShareApp { background: #161b24; }"));
    resize(width, height);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<ShareApp> self(this);
    EyeConfig::load(clock, [self, &clock](const EyeConfig& config) {
        if (!self)
            return;
        self->m_friends = std::make_unique<EngineFriends>(self->m_cloud, clock,
            [style = std::string(styleId(config.style))] { return style; });
        self->m_sheet = new ShareSheet(config,
            ShareSheetSources::standard(*self, self->m_cloud.signedIn(), self->m_friends->social()), self);
        self->layout()->addWidget(self->m_sheet);
        connect(self->m_sheet, &ShareSheet::finished, self, &QWidget::close);
    });
}

ShareApp::~ShareApp() = default;

}
