#include "host/sound/desk_sound.h"

#include "toolkit/asset_bundle.h"

namespace pemmo {

namespace {

constexpr const char* soundFolder = "assets/sounds/";
// About 60 ms of sound waits in the output: short enough that a tap sounds at once.
constexpr int outputBufferMs = 60;

// The output's renderer kept away from the mix for a scope; nothing to keep away from
// before the output is made.
class OutputLock {
public:
    explicit OutputLock(const AudioOutput* output)
        : m_output(output)
    {
        if (m_output)
            m_output->lock();
    }
    ~OutputLock()
    {
        if (m_output)
            m_output->unlock();
    }
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

private:
    const AudioOutput* m_output;
};

}

DeskSound::DeskSound(const AssetBundle& assets, QObject* parent)
    : QObject(parent)
    , m_assets(assets)
    , m_mixer(outputRate)
    , m_output(QString::fromLatin1(AudioOutput::module), AudioOutput::makeEntry,
          "Sound: without the sound module the pet stays silent")
{
    m_idleCheck.setInterval(idleStopMs);
    connect(&m_idleCheck, &QTimer::timeout, this, &DeskSound::stopWhenIdle);
}

void DeskSound::startOutput()
{
    // What the output tells may come from its own thread: it is heard on this one.
    AudioOutput::Listener listener {
        .failed = [this](const QString& why) { QMetaObject::invokeMethod(this, [this, why] { tellFailure(why); }); },
        .connected = [this] { QMetaObject::invokeMethod(this, [this] { m_toldFailure = false; }); },
    };
    AudioOutput* output = m_output.get(outputRate, outputBufferMs, [this](std::span<float> out) { m_mixer.render(out); },
        std::move(listener));
    if (output)
        output->start();
}

std::shared_ptr<const SoundClip> DeskSound::clip(const std::string& file)
{
    if (const auto found = m_clips.find(file); found != m_clips.end())
        return found->second;
    const std::optional<QByteArray> bytes = m_assets.read(std::string(soundFolder) + file);
    if (!bytes) {
        qInfo("Sound: no sound %s", file.c_str());
        return nullptr;
    }
    Result<SoundClip> decoded = decodeWav(*bytes);
    if (!decoded) {
        qWarning("Sound: cannot play %s: %s", file.c_str(), decoded.failure().message.c_str());
        return nullptr;
    }
    auto made = std::make_shared<const SoundClip>(std::move(decoded).value());
    m_clips.emplace(file, made);
    return made;
}

void DeskSound::play(const std::string& file, double volume, double rate)
{
    std::shared_ptr<const SoundClip> sound = clip(file);
    if (!sound)
        return;
    {
        const OutputLock lock(m_output.made());
        dropUnheardLocked();
        m_mixer.play(std::move(sound), static_cast<float>(volume), static_cast<float>(rate));
    }
    m_idleCheck.start();
    startOutput();
}

void DeskSound::playPcm(std::vector<float> samples, double volume)
{
    if (samples.empty())
        return;
    {
        const OutputLock lock(m_output.made());
        dropUnheardLocked();
        m_mixer.playUtterance(std::move(samples), static_cast<float>(volume));
    }
    m_idleCheck.start();
    startOutput();
}

void DeskSound::dropUnheardLocked()
{
    // While no server takes the sound, what was played waits in the mixer; heard once
    // a server comes back, it would answer something long past.
    if (m_toldFailure)
        m_mixer.silence();
}

bool DeskSound::isIdle() const
{
    const OutputLock lock(m_output.made());
    return m_mixer.isIdle();
}

void DeskSound::stopWhenIdle()
{
    if (!isIdle())
        return;
    m_idleCheck.stop();
    if (AudioOutput* output = m_output.made())
        output->stop();
}

void DeskSound::tellFailure(const QString& why)
{
    if (!m_toldFailure)
        qInfo("Sound: no audio output (%s); the pet stays silent", qUtf8Printable(why));
    m_toldFailure = true;
}

}
