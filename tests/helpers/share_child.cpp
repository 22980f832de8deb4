// A small program the share tests start as the share window's engine: the share sheet
// with a ready-made clip, sharing through the host's clipboard as the program's own
// sheet does. What it shares, as soon as the clip shows, comes from PEMMO_TEST_SHARE:
// "text" for the product's link, or "gif:PATH" to save the clip at PATH; "version" copies
// "version " and the program's version as the host tells it, which names the clips;
// "invite" runs the program's own share window and clicks "Invite a friend" as soon as
// it shows, as a person does.
#include "pet/app/entry_points.h"
#include "pet/app/share_app.h"
#include "pet/host_link/native_bridge.h"
#include "pet/panels/moments.h"
#include "pet/panels/share_sheet.h"
#include "tests/support/tiny_gif.h"
#include "toolkit/engine_process.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace pemmo {
namespace {

constexpr int pollMs = 20;

std::unique_ptr<QWidget> inviteFromTheProgramsWindow(Engine& engine)
{
    std::unique_ptr<QWidget> window = (*appEntryPoints().find(EntryPoint::gifMain))(engine);
    auto* app = static_cast<ShareApp*>(window.get());
    auto* ready = new QTimer(app);
    QObject::connect(ready, &QTimer::timeout, app, [app, ready] {
        if (!app->sheet())
            return;
        for (QPushButton* chip : app->sheet()->actionChips()) {
            if (chip->text() == QStringLiteral("Invite a friend")) {
                ready->stop();
                chip->click();
            }
        }
    });
    ready->start(pollMs);
    return window;
}

std::unique_ptr<QWidget> gifMain(Engine& engine)
{
    const QString share = qEnvironmentVariable("PEMMO_TEST_SHARE");
    if (share == QStringLiteral("invite"))
        return inviteFromTheProgramsWindow(engine);
    NativeBridge::install(engine.messenger());
    const QString gifPrefix = QStringLiteral("gif:");

    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("share child"));
    if (share == QStringLiteral("version")) {
        NativeBridge::appVersion([window = window.get()](const std::string& version) {
            NativeBridge::copyText("version " + version, [window](bool) { window->close(); });
        });
        return window;
    }
    ShareSheetSources sources = ShareSheetSources::standard(*window, false, nullptr);
    sources.makeClip = [](const EyeConfig&, EyeGesture, ShareSheetSources::ClipDone done) { done(test::tinyGif()); };
    sources.chooseClips = [](const EyeConfig&, std::function<void(std::vector<Clip>)> done) {
        done({ moments::clips.begin(), moments::clips.begin() + 3 });
    };
    sources.savePath = [saved = share.mid(gifPrefix.size())](QWidget*, const QString&) {
        return std::optional<QString>(saved);
    };
    sources.productLink = QStringLiteral("https://pemmo.test/");
    sources.savedNoteMs = 0;
    auto* sheet = new ShareSheet(EyeConfig {}, std::move(sources), window.get());
    (new QVBoxLayout(window.get()))->addWidget(sheet);
    QObject::connect(sheet, &ShareSheet::finished, window.get(), &QWidget::close);

    auto* ready = new QTimer(window.get());
    QObject::connect(ready, &QTimer::timeout, sheet, [sheet, ready, share, gifPrefix] {
        if (!sheet->gif())
            return;
        ready->stop();
        if (share.startsWith(gifPrefix))
            sheet->shareGif();
        else
            sheet->shareProduct();
    });
    ready->start(pollMs);
    return window;
}

}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    pemmo::EntryPoints entryPoints;
    entryPoints.set(pemmo::EntryPoint::gifMain, pemmo::gifMain);
    return pemmo::runEngineFromCommandLine(QApplication::arguments(), entryPoints).value_or(64);
}
