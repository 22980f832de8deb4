/*
 * Keeps one pet to a data folder by means of a lock and a local socket. claim() tries the lock:
 * with it, this process listens for later starts; without it, handOver() and offer() send the
 * command line to the holder. In the pet that listens, acceptConnections() answers each start and
 * passes its arguments on by signal. The lock alone decides who is first, so the socket is opened
 * only while it is held. When the holder says it is ending, claim() goes on to takeOver() and
 * waits for the lock.
 */
#include "host/single_instance.h"

#include "host/local_peer.h"
#include "toolkit/app_folders.h"
#include "toolkit/method_channel.h"
#include "toolkit/private_files.h"
#include "toolkit/socket_messenger.h"
#include "toolkit/stream_socket.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <unistd.h>
#include <utility>

namespace pemmo {

namespace {

constexpr const char* instanceChannel = "pemmo/instance";
constexpr const char* commandLineMethod = "commandLine";
// The error a pet that is ending answers a later start with.
constexpr const char* endingCode = "ending";
// The first pet takes the lock a moment before it listens; a later one retries for this long.
constexpr int connectRetryMs = 2000;
constexpr int connectStepMs = 100;

// The wire form of a command line, turned back by argumentsFrom() in the pet that receives it.
Value argumentList(const QStringList& arguments)
{
    ValueList list;
    for (const QString& argument : arguments)
        list.emplace_back(argument.toStdString());
    return list;
}

// What arrives comes from another process, so its shape is not taken for granted: a value that is
// no list gives no arguments, and an item that is no text is left out.
QStringList argumentsFrom(const Value& value)
{
    QStringList arguments;
    if (const ValueList* list = value.asList()) {
        for (const Value& item : *list) {
            if (const std::string* text = item.asText())
                arguments << QString::fromStdString(*text);
        }
    }
    return arguments;
}

}

// The path is made absolute at once, so a later change of working folder does not move the lock or
// the socket.
SingleInstance::SingleInstance(QString dataFolder, QObject* parent)
    : QObject(parent)
    , m_folder(QDir(dataFolder).absolutePath())
{
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::serverPath() const
{
    return runtimeSocketPath(m_folder);
}

SingleInstance::Claim SingleInstance::claim(const QStringList& arguments)
{
    // A wait of 0 asks for the lock once, so a start that finds a live pet goes straight on to
    // hand over its arguments.
    switch (lockFolder(0)) {
    case FolderLock::Outcome::taken:
        break;
    case FolderLock::Outcome::held:
        switch (handOver(arguments)) {
        case Answer::taken:
            return Claim::handedOver;
        case Answer::ending:
            qInfo("Host: the pet of %s is ending; this one starts once it has", qUtf8Printable(m_folder));
            return takeOver();
        case Answer::turnedAway:
        case Answer::none:
            break;
        }
        // The pet may have ended while it was asked.
        if (lockFolder(0) == FolderLock::Outcome::taken)
            break;
        qWarning("Host: another pet holds %s but does not answer", qUtf8Printable(m_folder));
        return Claim::failed;
    case FolderLock::Outcome::cannotMake:
        return Claim::failed;
    }
    if (!listen()) {
        // Without a socket, later starts could not reach this pet, so the lock is given back and
        // not kept by a process that will not run.
        release();
        return Claim::failed;
    }
    return Claim::first;
}

SingleInstance::Claim SingleInstance::takeOver(int waitMs)
{
    switch (lockFolder(waitMs)) {
    case FolderLock::Outcome::taken:
        break;
    case FolderLock::Outcome::held:
        qWarning("Host: the pet before this one did not end; this one does not start");
        return Claim::failed;
    case FolderLock::Outcome::cannotMake:
        return Claim::failed;
    }
    if (!listen()) {
        release();
        return Claim::failed;
    }
    return Claim::first;
}

FolderLock::Outcome SingleInstance::lockFolder(int waitMs)
{
    // A folder that cannot be made was said as the pet started, with its cause.
    const bool hasFolder = makePrivateFolder(m_folder);
    FolderLock::Outcome outcome = FolderLock::Outcome::cannotMake;
    if (hasFolder) {
        m_lock = std::make_unique<FolderLock>(m_folder + QStringLiteral("/pemmo.lock"));
        outcome = m_lock->lockWithin(waitMs);
    }
    // Only a lock that cannot be made leads to the second place. One that is held must not, or a
    // second pet could start beside the first.
    if (outcome == FolderLock::Outcome::cannotMake) {
        // A read-only folder (a file system remounted after an error, say): the pet
        // still runs, keeping nothing, and still only once.
        m_lock = std::make_unique<FolderLock>(serverPath() + QStringLiteral(".lock"));
        outcome = m_lock->lockWithin(waitMs);
        if (outcome != FolderLock::Outcome::cannotMake && hasFolder)
            qWarning("Host: no lock can be made in %s; the pet's lock is kept at %s", qUtf8Printable(m_folder),
                qUtf8Printable(m_lock->path()));
    }
    if (outcome != FolderLock::Outcome::taken) {
        if (outcome == FolderLock::Outcome::cannotMake)
            qWarning("Host: cannot make the lock file in %s", qUtf8Printable(m_folder));
        // After this, m_lock is set only while the lock is held, which resumeListening() relies
        // on.
        m_lock.reset();
    }
    return outcome;
}

void SingleInstance::stopListening()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
}

bool SingleInstance::resumeListening()
{
    return m_server || (m_lock && listen());
}

void SingleInstance::release()
{
    // The socket closes before the lock goes; the other way round, a new holder could start to
    // listen while this listener was still open at the same path.
    stopListening();
    m_lock.reset();
}

bool SingleInstance::listen()
{
    const QString path = serverPath();
    // We hold the lock, so a socket left at the path is from a pet that ended badly.
    m_server = new StreamListener(this);
    connect(m_server, &StreamListener::newConnection, this, &SingleInstance::acceptConnections);
    if (!m_server->listenAt(path)) {
        qWarning("Host: cannot listen at %s: %s", qUtf8Printable(path), qUtf8Printable(m_server->errorString()));
        return false;
    }
    return true;
}

void SingleInstance::acceptConnections()
{
    // One signal may stand for several waiting connections, so the loop runs until none is left.
    while (StreamSocket* socket = m_server->nextPendingConnection()) {
        // The user check comes before the count, so connections of other users take none of the
        // places.
        if (!peerIsThisUser(*socket)) {
            qWarning("Host: refused a connection from another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (m_connections >= maxConnections) {
            // The exchange gives the old value, so a run of refused starts is logged once. The
            // flag is cleared when a connection goes.
            if (!std::exchange(m_saidFull, true))
                qWarning("Host: %zu later starts are connected; more are turned away", m_connections);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        // The messenger owns the socket and ends with it.
        auto* messenger = new SocketMessenger(this);
        // The limits are set before the socket is attached, so they hold from its first byte.
        messenger->limitFrames(maxFrameBytes);
        messenger->closeWhenSilentFor(silentMs);
        messenger->closeUnlessFramesWithin(m_frameDeadlineMs);
        messenger->attach(socket);
        connect(messenger, &SocketMessenger::disconnected, this, [this, messenger] {
            // The one place where the count goes down, matching the increase above; without it,
            // the pet would turn away every start after the fourth.
            --m_connections;
            m_saidFull = false;
            messenger->deleteLater();
        });
        const MethodChannel channel(instanceChannel, *messenger);
        channel.setMethodCallHandler([this](const MethodCall& call, const MethodResponder& responder) {
            if (call.method != commandLineMethod) {
                responder.notImplemented();
                return;
            }
            if (m_isEnding) {
                responder.error(endingCode, "this pet is ending");
                return;
            }
            // The reply is sent before the signal, so the later start need not wait for whatever
            // the receivers do with its arguments.
            responder.success();
            emit commandLineReceived(argumentsFrom(call.arguments));
        });
    }
}

// Asks again only when turned away; the other answers are final. The time is checked between
// offers, so an offer begun just before 5000 ms still runs to its end, and the whole can take
// longer than that.
SingleInstance::Answer SingleInstance::handOver(const QStringList& arguments)
{
    const QString path = serverPath();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const Answer answer = offer(path, arguments);
        switch (answer) {
        case Answer::taken:
        case Answer::ending:
        case Answer::none:
            return answer;
        case Answer::turnedAway:
            // Every place was held, by later starts or by someone trickling bytes, whom
            // the pet lets go within a frame's deadline: ask again until the answer is due.
            if (waited.elapsed() > answerTimeoutMs)
                return answer;
            QThread::msleep(connectStepMs);
            break;
        }
    }
}

// One attempt: wait for a socket to connect to, send the arguments, then run a local event loop
// until a reply or the time limit ends it.
SingleInstance::Answer SingleInstance::offer(const QString& path, const QStringList& arguments)
{
    auto socket = std::make_unique<StreamSocket>();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Only a socket of our own user is spoken to.
        const QFileInfo info(path);
        if (info.exists() && info.ownerId() == geteuid() && socket->connectTo(path))
            break;
        if (waited.elapsed() > connectRetryMs)
            return Answer::none;
        QThread::msleep(connectStepMs);
    }

    SocketMessenger messenger;
    messenger.attach(socket.release());
    const MethodChannel channel(instanceChannel, messenger);
    QEventLoop loop;
    // Stays so if the timer ends the loop or an error has a code not known here.
    Answer answer = Answer::none;
    channel.invokeMethod(commandLineMethod, argumentList(arguments), [&](const MethodReply& reply) {
        // The pet hangs up at once on a start it has no place for.
        const bool isError = reply.kind == MethodReply::Kind::error;
        if (reply.isSuccess())
            answer = Answer::taken;
        else if (isError && reply.code == endingCode)
            answer = Answer::ending;
        else if (isError && reply.code == "disconnected")
            answer = Answer::turnedAway;
        loop.quit();
    });
    QTimer::singleShot(answerTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // The reply handler refers to the loop and the answer, which are destroyed before the
    // messenger, so it is closed while both still exist.
    messenger.close();
    return answer;
}

}
