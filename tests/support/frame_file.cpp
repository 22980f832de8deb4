/*
 * Turns the screen file that Xvfb writes into a QImage. The first successful read() maps the file
 * and later calls reuse that mapping, decoding header and pixels afresh each time. A null image
 * means the file could not be opened or mapped, or its layout is not the one handled here.
 */
#include "tests/support/frame_file.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace pemmo::test {

namespace {

// The XWD header's fields, each a big-endian 32-bit word, in the order X11's XWDFile.h
// lays them out.
enum Field : std::size_t {
    headerSize = 0,
    pixmapDepth = 3,
    width = 4,
    height = 5,
    byteOrder = 7,
    bitsPerPixel = 11,
    bytesPerLine = 12,
    colourCount = 19,
    // The number of header words, not a field: 25 words make 100 bytes.
    fields = 25,
};
constexpr qint64 colourBytes = 12;

}

FrameFile::FrameFile(const QString& folder)
    : m_file(folder + QStringLiteral("/Xvfb_screen0"))
{
}

QImage FrameFile::read()
{
    if (!m_mapped) {
        if (!m_file.open(QIODevice::ReadOnly))
            return {};
        m_size = m_file.size();
        m_mapped = m_file.map(0, m_size);
        if (!m_mapped) {
            // Closed so that the next read() can open it again and retry.
            m_file.close();
            return {};
        }
    }
    if (m_size < qint64 { fields * 4 })
        return {};
    std::array<quint32, fields> header {};
    for (std::size_t i = 0; i < fields; ++i)
        header[i] = qFromBigEndian<quint32>(m_mapped + i * 4);
    // Pixels follow the header and the colour table: a 160-byte header with 256 colours puts them
    // at 160 + 3072 = 3232.
    const qint64 pixelsAt = qint64 { header[headerSize] } + qint64 { header[colourCount] } * colourBytes;
    const qint64 lineBytes = header[bytesPerLine];
    const int columns = static_cast<int>(header[width]);
    const int rows = static_cast<int>(header[height]);
    // A 24-bit screen of 32-bit pixels in the machine's order, as Xvfb keeps one here.
    const bool lsbFirst = header[byteOrder] == 0;
    if (header[bitsPerPixel] != 32 || header[pixmapDepth] != 24 || lsbFirst != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        || columns <= 0 || rows <= 0 || lineBytes < qint64 { columns } * 4 || pixelsAt + lineBytes * rows > m_size)
        return {};
    QImage screen(columns, rows, QImage::Format_RGB32);
    // Copied row by row, because a row in the file may be longer than its pixels.
    for (int y = 0; y < rows; ++y)
        std::memcpy(screen.scanLine(y), m_mapped + pixelsAt + lineBytes * y, static_cast<std::size_t>(columns) * 4);
    return screen;
}

}
