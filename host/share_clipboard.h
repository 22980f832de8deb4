#pragma once

#include "pet/host_link/host_messages.h"
#include "toolkit/result.h"

#include <QString>

#include <memory>
#include <optional>

class QMimeData;

namespace pemmo {

struct MethodCall;
class MethodResponder;

// Puts what the share window shares on the clipboard. The share window's process ends
// when it closes, and on X11 a clipboard's contents go with the process that owns them
// unless a clipboard manager takes them over; this process lives as long as the pet, so
// what it owns stays pasteable on every desktop.
class ShareClipboard {
public:
    // A clip of the share window is a few MiB; anything far larger is no clip of ours.
    static constexpr qint64 defaultMaxClipBytes = qint64(32) << 20;

    // `clipFolder` is the share window's clip folder, the only place a clip is read from.
    explicit ShareClipboard(QString clipFolder, qint64 maxClipBytes = defaultMaxClipBytes);

    // Answers "copyText" and "copyGif" on "pet/clipboard": null once the clipboard holds
    // it, an error (code "clipboard") saying why not otherwise.
    void answer(const MethodCall& call, const MethodResponder& responder) const;

    // None when the clipboard holds it now; else why not.
    [[nodiscard]] std::optional<Failure> copyText(const ClipboardText& text) const;
    // The clip read from the clip folder, as the saved file's address, the GIF's bytes and
    // its first frame as a picture.
    [[nodiscard]] std::optional<Failure> copyGif(const ClipboardGif& gif) const;

private:
    [[nodiscard]] static std::optional<Failure> place(std::unique_ptr<QMimeData> data);

    QString m_clipFolder;
    qint64 m_maxClipBytes = defaultMaxClipBytes;
};

}
