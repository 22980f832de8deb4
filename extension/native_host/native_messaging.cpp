/*
 * Puts the length prefix on outgoing messages and takes it off incoming ones; bytes of an
 * unfinished message wait in the reader's buffer for the next append().
 */
#include "extension/native_host/native_messaging.h"

#include <cstring>

namespace pemmo {

QByteArray nativeMessaging::frame(const QByteArray& json)
{
    const auto length = static_cast<std::uint32_t>(json.size());
    QByteArray framed(reinterpret_cast<const char*>(&length), sizeof length);
    framed.append(json);
    return framed;
}

std::optional<QByteArray> NativeMessageReader::next()
{
    std::uint32_t length = 0;
    if (m_broken || m_buffer.size() < static_cast<qsizetype>(sizeof length))
        return std::nullopt;
    std::memcpy(&length, m_buffer.constData(), sizeof length);
    // Checked before waiting for the body, so an oversized message is not gathered first. Once
    // set, m_broken makes each later call return nothing.
    if (length > nativeMessaging::maxMessageBytes) {
        m_broken = true;
        return std::nullopt;
    }
    // A length of 5 makes 9 bytes in all.
    const qsizetype whole = static_cast<qsizetype>(sizeof length + length);
    if (m_buffer.size() < whole)
        return std::nullopt;
    QByteArray message = m_buffer.mid(sizeof length, length);
    m_buffer.remove(0, whole);
    return message;
}

}
