/*
 * Forwards both kinds of request to functions looked up by name in the HTTP module, and gives the
 * outcome itself when the lookup finds none.
 */
#include "toolkit/http_request.h"

#include "toolkit/module_library.h"
#include "toolkit/post_later.h"

#include <QObject>
#include <QPointer>

namespace pemmo {

void sendHttp(HttpRequest request, QObject* context, HttpDone done)
{
    const auto send = reinterpret_cast<SendHttp>(moduleLibrary::entry(QString::fromLatin1(httpModule), httpEntry));
    if (!send) {
        qInfo("HTTP: %s cannot be reached without the module", qPrintable(request.url.toDisplayString()));
        // The QPointer turns null when the context is destroyed, which would look like a caller
        // that passed none; hasContext tells them apart, so done is dropped only in the first
        // case.
        postLater([context = QPointer<QObject>(context), hasContext = context != nullptr, done = std::move(done)] {
            if (done && (context || !hasContext))
                done(Result<HttpReply>::failed("network", "the program's HTTP module is missing"));
        });
        return;
    }
    send(std::move(request), context, std::move(done));
}

std::unique_ptr<HttpStream> openHttpStream(const HttpRequest& request, HttpStreamCalls calls)
{
    const auto open = reinterpret_cast<OpenHttpStream>(moduleLibrary::entry(QString::fromLatin1(httpModule), httpStreamEntry));
    if (!open) {
        qInfo("HTTP: %s cannot be reached without the module", qPrintable(request.url.toDisplayString()));
        // None of the calls run in this case, not even ended.
        return nullptr;
    }
    return std::unique_ptr<HttpStream>(open(request, std::move(calls)));
}

}
