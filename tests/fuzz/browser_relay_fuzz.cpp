// What a browser's extension sends the relay on its standard input, in pieces of any
// size, through the relay's answer to the pet and the pet's reading of it.
#include "extension/native_host/extension_answer.h"
#include "extension/native_host/native_messaging.h"
#include "host/guard/browser_relay_protocol.h"
#include "host/guard/relay_replies.h"
#include "tests/fuzz/fuzz_check.h"
#include "toolkit/codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo;
    NativeMessageReader reader;
    fuzz::inPieces(data, size, [&](const QByteArray& piece) {
        reader.append(piece);
        while (const std::optional<QByteArray> message = reader.next()) {
            fuzz::require(message->size() <= static_cast<qsizetype>(nativeMessaging::maxMessageBytes), "a message within the limit");
            const std::optional<ExtensionAnswer> answer = extensionAnswerFrom(*message);
            if (!answer)
                continue;
            for (const char* method : { browserRelay::activeTab, browserRelay::closeTab }) {
                const Value reply = relayReplyFor(method, *answer);
                // Over the socket to the pet, and read there.
                const Result<MethodReply> heard = codec::decodeReply(codec::encodeReply(MethodReply::success(reply)));
                fuzz::require(heard.isOk(), "the relay's reply decodes");
                if (method == std::string(browserRelay::activeTab)) {
                    const TabRead read = tabReadFrom(*heard);
                    fuzz::require(read.reach == ScriptReach::answered, "an answer is an answer");
                    fuzz::require(read.url == (answer->url && !answer->url->empty() ? answer->url : std::nullopt), "the url arrives");
                } else {
                    const TabClosing closing = tabClosingFrom(*heard);
                    fuzz::require(closing.closed == answer->closed, "the closing arrives");
                }
            }
        }
        return !reader.isBroken();
    });
    return 0;
}
