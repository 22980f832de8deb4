#pragma once

#include <QFile>
#include <QString>

namespace pemmo::test {

// Whether a library whose file name holds `name` is mapped by the process `pid` (this
// test program when 0).
inline bool isLoaded(const QString& name, qint64 pid = 0)
{
    QFile maps(pid ? QStringLiteral("/proc/%1/maps").arg(pid) : QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name.toUtf8());
}

}
