#include "host/sound/desk_sound.h"

#include "toolkit/asset_bundle.h"

namespace pemmo {

namespace {

constexpr const char* soundFolder = "assets/sounds/";
// About 60 ms of sound waits in the output: short enough that a tap sounds at once.
constexpr int outputBufferMs = 60;

}

DeskSound::DeskSound(const AssetBundle& assets, QObject* parent)
    : QObject(parent)
    , m_assets(assets)
    , m_mixer(outputRate)
    , m_output(outputRate, outputBufferMs, [this](std::span<float> out) { m_mixer.render(out); })
{
    m_idleCheck.setInterval(idleStopMs);
    connect(&m_idleCheck, &QTimer::timeout, this, &DeskSound::stopWhenIdle);
    connect(&m_output, &PulseOutput::failed, this, &DeskSound::tellFailure);
    connect(&m_output, &PulseOutput::connected, this, [this] { m_toldFailure = false; });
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
        const PulseOutput::Lock lock(m_output);
        dropUnheardLocked();
        m_mixer.play(std::move(sound), static_cast<float>(volume), static_cast<float>(rate));
    }
    m_idleCheck.start();
    m_output.start();
}

void DeskSound::playPcm(std::vector<float> samples, double volume)
{
    if (samples.empty())
        return;
    {
        const PulseOutput::Lock lock(m_output);
        dropUnheardLocked();
        m_mixer.playUtterance(std::move(samples), static_cast<float>(volume));
    }
    m_idleCheck.start();
    m_output.start();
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
    const PulseOutput::Lock lock(m_output);
    return m_mixer.isIdle();
}

void DeskSound::stopWhenIdle()
{
    if (!isIdle())
        return;
    m_idleCheck.stop();
    m_output.stop();
}

void DeskSound::tellFailure(const QString& why)
{
    if (!m_toldFailure)
        qInfo("Sound: no audio output (%s); the pet stays silent", qUtf8Printable(why));
    m_toldFailure = true;
}

}
