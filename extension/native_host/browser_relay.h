#pragma once

#include "toolkit/method_channel.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace pemmo {

class SocketMessenger;

// Passes the pet's questions to the extension and its answers back. It keeps trying
// to reach the pet for as long as the browser keeps it running, so a pet started
// later, or started again, finds the browser.
class BrowserRelay : public QObject {
    Q_OBJECT
public:
    // `family` is "chromium" or "firefox"; `toBrowser` writes one JSON message to the extension.
    BrowserRelay(QString petSocket, QString family, std::int64_t browserPid, std::function<void(const QByteArray& json)> toBrowser,
        QObject* parent = nullptr);
    ~BrowserRelay() override;

    void start();
    // One JSON message from the extension.
    void fromBrowser(const QByteArray& json);

    static constexpr int retryMs = 2000;

private:
    struct Pending {
        std::string op;
        MethodResponder responder;
    };

    void connectToPet();
    void lostPet();
    void onCall(const MethodCall& call, const MethodResponder& responder);
    void answer(std::int64_t id, const MethodReply& reply);

    QString m_petSocket;
    QString m_family;
    std::int64_t m_browserPid;
    std::function<void(const QByteArray& json)> m_toBrowser;
    SocketMessenger* m_messenger = nullptr;
    std::unique_ptr<MethodChannel> m_channel;
    QTimer m_retry;
    std::int64_t m_lastId = 0;
    std::map<std::int64_t, Pending> m_pending;
};

}
