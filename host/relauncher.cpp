#include "host/relauncher.h"

#include "host/single_instance.h"

#include <QCoreApplication>
#include <QProcess>

namespace pemmo {

Relauncher::Relauncher(SingleInstance& instance, std::function<void()> exit, QString program, QStringList arguments)
    : m_instance(instance)
    , m_exit(std::move(exit))
    , m_program(std::move(program))
    , m_arguments(std::move(arguments))
{
}

bool Relauncher::relaunch()
{
    const QString program = m_program.isEmpty() ? QCoreApplication::applicationFilePath() : m_program;
    m_instance.release();
    if (!QProcess::startDetached(program, m_arguments)) {
        qWarning("Host: could not start a new %s; this one carries on", qUtf8Printable(program));
        if (m_instance.claim({}) != SingleInstance::Claim::first)
            qWarning("Host: the data folder could not be taken back");
        return false;
    }
    if (m_exit)
        m_exit();
    return true;
}

}
