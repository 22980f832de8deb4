#pragma once

#include <QFile>
#include <QImage>
#include <QString>

namespace pemmo::test {

// The screen as an X server without a display of its own keeps it: the XWD image that
// Xvfb -fbdir maps and draws into in place. Read, it shows each request the moment the
// server carries it out, as a monitor would; a server grab hides nothing from it, where
// it hides everything from the server's own clients.
class FrameFile {
public:
    // The file Xvfb writes its first screen to in `folder`.
    explicit FrameFile(const QString& folder);

    // What the screen shows at this moment (32-bit RGB); null where the file is not
    // (yet) a picture of a screen.
    [[nodiscard]] QImage read();

private:
    QFile m_file;
    const uchar* m_mapped = nullptr;
    qint64 m_size = 0;
};

}
