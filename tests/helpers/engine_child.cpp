// A small program the engine tests start as a child engine: its panel entry point (also
// its GIF entry point) answers a test channel and calls back into the parent. With
// PEMMO_TEST_END_HELD set, the window closes as soon as it shows, while an exchange that
// never finishes holds the engine's end (as a refresh whose server went silent does).
#include "toolkit/engine_process.h"
#include "toolkit/exit_hold.h"
#include "toolkit/method_channel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

namespace pemmo {
namespace {

// A window that can refuse to close, to show the parent ending a child that ignores "close".
class TestView final : public QWidget {
public:
    explicit TestView(bool refusesClose)
        : m_refusesClose(refusesClose)
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (m_refusesClose)
            event->ignore();
        else
            event->accept();
    }

private:
    bool m_refusesClose = false;
};

std::unique_ptr<QWidget> panelMain(Engine& engine)
{
    const std::vector<std::string>& arguments = engine.arguments();
    const bool refusesClose = !arguments.empty() && arguments.front() == "refuse-close";
    auto view = std::make_unique<TestView>(refusesClose);
    view->setWindowTitle(QStringLiteral("engine child"));
    view->resize(120, 80);
    if (qEnvironmentVariableIsSet("PEMMO_TEST_END_HELD")) {
        static const ExitHold neverReleased;
        QTimer::singleShot(0, view.get(), &QWidget::close);
    }

    BinaryMessenger& messenger = engine.messenger();
    auto held = std::make_shared<std::vector<MethodResponder>>();
    const MethodChannel channel("test/child", messenger);
    channel.setMethodCallHandler([&messenger, arguments, held](const MethodCall& call, const MethodResponder& responder) {
        if (call.method == "echo") {
            responder.success(call.arguments);
        } else if (call.method == "arguments") {
            ValueList list;
            for (const std::string& argument : arguments)
                list.emplace_back(argument);
            responder.success(std::move(list));
        } else if (call.method == "askParent") {
            const MethodChannel parent("test/parent", messenger);
            parent.invokeMethod("ping", call.arguments, [responder](const MethodReply& reply) { responder.reply(reply); });
        } else if (call.method == "callParent") {
            // {channel, method, args}: a call of the parent's, its reply passed back.
            const MethodChannel parent(call.arguments["channel"].textOr(""), messenger);
            parent.invokeMethod(call.arguments["method"].textOr(""), call.arguments["args"],
                [responder](const MethodReply& reply) { responder.reply(reply); });
        } else if (call.method == "hold") {
            held->push_back(responder);
        } else {
            responder.notImplemented();
        }
    });
    return view;
}

}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pemmo::EntryPoints entryPoints;
    entryPoints.set(pemmo::EntryPoint::panelMain, pemmo::panelMain);
    entryPoints.set(pemmo::EntryPoint::gifMain, pemmo::panelMain);
    return pemmo::runEngineFromCommandLine(QApplication::arguments(), entryPoints).value_or(64);
}
