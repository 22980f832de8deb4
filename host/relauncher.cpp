/*
 * Hands over to a new copy in a fixed order: stop listening, start the detached process, then call
 * exit. A failed start takes up listening again and returns false without calling exit.
 */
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
    // A start from now on must not be handed to this ending pet.
    m_instance.stopListening();
    QProcess next;
    next.setProgram(m_program.isEmpty() ? QCoreApplication::applicationFilePath() : m_program);
    next.setArguments(m_arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set on a copy of this process's environment, so the mark reaches the new process and this
    // one's own variables stay unchanged.
    environment.insert(QString::fromLatin1(SingleInstance::takeOverVariable), QStringLiteral("1"));
    next.setProcessEnvironment(environment);
    if (!next.startDetached()) {
        qWarning("Host: could not start a new %s; this one carries on", qUtf8Printable(next.program()));
        if (!m_instance.resumeListening())
            qWarning("Host: later starts of the pet are not answered");
        return false;
    }
    if (m_exit)
        m_exit();
    return true;
}

}
