#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace pemmo {

class SingleInstance;

// Starts a fresh copy of the program in place of this one (after the pet's records
// were replaced, say). The new one waits until this one has written its records and
// ended, so the two never run on the data folder together. This one ends only once
// the new one has started; when it cannot start, this one carries on.
class Relauncher {
public:
    // An empty program means this program itself; exit ends this process.
    Relauncher(SingleInstance& instance, std::function<void()> exit, QString program = {}, QStringList arguments = {});

    // True when the new copy started (and this one is ending).
    bool relaunch();

private:
    SingleInstance& m_instance;
    std::function<void()> m_exit;
    QString m_program;
    QStringList m_arguments;
};

}
