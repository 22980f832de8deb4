/*
 * Puts text or a GIF clip on the clipboard when another process asks over a method channel.
 * answer() decodes the call, copyText() or copyGif() builds the data, and place() hands it over
 * and checks that it stayed. Each step gives back a Failure or nothing, and answer() alone turns
 * that into the reply.
 */
#include "host/share_clipboard.h"

#include "toolkit/codec.h"
#include "toolkit/file_in_folder.h"
#include "toolkit/method_channel.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace pemmo {

namespace {

Failure refused(std::string why)
{
    return Failure { clipboardCall::errorCode, std::move(why) };
}

// Looks at the six signature bytes, so the contents decide and not the file's name.
bool isGif(const QByteArray& bytes)
{
    return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
}

// QBuffer needs an array it may change, hence the copy, which shares its bytes with the original.
// The reader opens the buffer itself and gives a null image when decoding fails.
QImage firstFrame(const QByteArray& gif)
{
    QByteArray bytes = gif;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "gif");
    return reader.read();
}

}

ShareClipboard::ShareClipboard(QString clipFolder, qint64 maxClipBytes)
    : m_clipFolder(std::move(clipFolder))
    , m_maxClipBytes(maxClipBytes)
{
}

// Every path replies exactly once: not implemented, an error or success. Arguments that cannot be
// decoded become a failure like any other.
void ShareClipboard::answer(const MethodCall& call, const MethodResponder& responder) const
{
    std::optional<Failure> failure;
    if (call.method == clipboardCall::copyText) {
        const std::optional<ClipboardText> text = ClipboardText::fromValue(call.arguments);
        failure = text ? copyText(*text) : refused("no text to copy");
    } else if (call.method == clipboardCall::copyGif) {
        const std::optional<ClipboardGif> gif = ClipboardGif::fromValue(call.arguments);
        failure = gif ? copyGif(*gif) : refused("no clip to copy");
    } else {
        responder.notImplemented();
        return;
    }
    if (failure) {
        qWarning("Host: nothing shared on the clipboard: %s", failure->message.c_str());
        responder.error(failure->code, failure->message);
        return;
    }
    responder.success();
}

std::optional<Failure> ShareClipboard::copyText(const ClipboardText& text) const
{
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(text.text));
    return place(std::move(data));
}

std::optional<Failure> ShareClipboard::copyGif(const ClipboardGif& gif) const
{
    const QString saved = QString::fromStdString(gif.saved);
    // A relative path would be read against this process's working folder and make a wrong file
    // address.
    if (!QFileInfo(saved).isAbsolute())
        return refused("the saved clip has no full path");
    // The clip is read by its name in the clip folder; the saved path is only offered as an
    // address and is not opened here.
    const Result<QByteArray> bytes = readFileInFolder(m_clipFolder, QString::fromStdString(gif.clip), m_maxClipBytes);
    if (!bytes)
        return refused(bytes.failure().message);
    if (!isGif(*bytes))
        return refused("the clip is no GIF");
    const QImage picture = firstFrame(*bytes);
    if (picture.isNull())
        return refused("the clip's first frame cannot be read");
    // Three forms of one clip, so the program pasting takes what it knows: a file address, the
    // moving GIF or a still picture.
    auto data = std::make_unique<QMimeData>();
    data->setUrls({ QUrl::fromLocalFile(saved) });
    data->setData(QStringLiteral("image/gif"), *bytes);
    data->setImageData(picture);
    return place(std::move(data));
}

std::optional<Failure> ShareClipboard::place(std::unique_ptr<QMimeData> data)
{
    QClipboard* const clipboard = QGuiApplication::clipboard();
    const QMimeData* const placed = data.get();
    // The clipboard takes ownership here. The pointer kept above serves only to compare addresses
    // and must not be read through.
    clipboard->setMimeData(data.release());
    // The clipboard hands back what it holds: ours only when the desktop let us own it.
    if (clipboard->mimeData() != placed)
        return refused("the desktop did not let this program own the clipboard");
    return std::nullopt;
}

}
