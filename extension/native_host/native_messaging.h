#pragma once

#include <QByteArray>
#include <optional>

namespace pemmo {

// The framing browsers use with a native-messaging program on its standard input and
// output: each message is a 32-bit length in this machine's byte order, then that many
// bytes of UTF-8 JSON.
namespace nativeMessaging {

// Nothing a browser sends us comes near this; a longer frame means a broken stream.
inline constexpr std::uint32_t maxMessageBytes = 1024 * 1024;

QByteArray frame(const QByteArray& json);

}

// Cuts whole messages off the bytes that arrive on standard input.
class NativeMessageReader {
public:
    void append(const QByteArray& bytes) { m_buffer.append(bytes); }
    // The next whole message, or nothing while it is incomplete.
    [[nodiscard]] std::optional<QByteArray> next();
    // A length beyond the limit came: the stream cannot be read further.
    bool isBroken() const { return m_broken; }

private:
    QByteArray m_buffer;
    bool m_broken = false;
};

}
