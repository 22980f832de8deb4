#include "host/sound/desk_sound.h"

#include "toolkit/asset_bundle.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <algorithm>
#include <cstring>

namespace pemmo {

namespace {

constexpr const char* soundFolder = "assets/sounds/";
// About 60 ms of sound waits in the output: short enough that a tap sounds at once.
constexpr qsizetype outputBufferFrames = DeskSound::outputRate * 60 / 1000;

// Mono floats at our rate where the device takes them, else its own preferred format.
QAudioFormat outputFormat(const QAudioDevice& device)
{
    QAudioFormat format;
    format.setSampleRate(DeskSound::outputRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    if (device.isFormatSupported(format))
        return format;
    format.setSampleFormat(QAudioFormat::Int16);
    if (device.isFormatSupported(format))
        return format;
    return device.preferredFormat();
}

}

DeskSound::MixStream::MixStream(SoundMixer& mixer, QAudioFormat format)
    : m_mixer(mixer)
    , m_format(format)
{
}

qint64 DeskSound::MixStream::readData(char* data, qint64 maxSize)
{
    const int channels = std::max(1, m_format.channelCount());
    const int sampleBytes = std::max(1, m_format.bytesPerSample());
    const qint64 frames = maxSize / (static_cast<qint64>(channels) * sampleBytes);
    if (frames <= 0)
        return 0;
    if (m_scratch.size() < static_cast<std::size_t>(frames))
        m_scratch.resize(static_cast<std::size_t>(frames));
    const std::span<float> mix(m_scratch.data(), static_cast<std::size_t>(frames));
    m_mixer.render(mix);
    char* out = data;
    for (const float value : mix) {
        for (int channel = 0; channel < channels; ++channel) {
            switch (m_format.sampleFormat()) {
            case QAudioFormat::Float:
                std::memcpy(out, &value, sizeof(float));
                break;
            case QAudioFormat::Int16: {
                const auto sample = static_cast<std::int16_t>(value * 32767.0f);
                std::memcpy(out, &sample, sizeof(sample));
                break;
            }
            case QAudioFormat::Int32: {
                const auto sample = static_cast<std::int32_t>(value * 2147483647.0);
                std::memcpy(out, &sample, sizeof(sample));
                break;
            }
            case QAudioFormat::UInt8:
                *out = static_cast<char>(static_cast<unsigned char>(value * 127.0f + 128.0f));
                break;
            case QAudioFormat::Unknown:
            case QAudioFormat::NSampleFormats:
                std::memset(out, 0, static_cast<std::size_t>(sampleBytes));
                break;
            }
            out += sampleBytes;
        }
    }
    return out - data;
}

DeskSound::DeskSound(const AssetBundle& assets, QObject* parent)
    : QObject(parent)
    , m_assets(assets)
    , m_mixer(outputRate)
{
    m_idleCheck.setInterval(idleStopMs);
    connect(&m_idleCheck, &QTimer::timeout, this, &DeskSound::stopWhenIdle);
}

DeskSound::~DeskSound()
{
    if (m_sink)
        m_sink->stop();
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
    m_mixer.play(std::move(sound), static_cast<float>(volume), static_cast<float>(rate));
    startOutput();
}

void DeskSound::playPcm(std::vector<float> samples, double volume)
{
    if (samples.empty())
        return;
    m_mixer.playUtterance(std::move(samples), static_cast<float>(volume));
    startOutput();
}

bool DeskSound::startOutput()
{
    m_idleCheck.start();
    if (m_sink && (m_sink->state() == QAudio::ActiveState || m_sink->state() == QAudio::IdleState))
        return true;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        if (!m_toldNoDevice)
            qInfo("Sound: no audio output; the pet stays silent");
        m_toldNoDevice = true;
        return false;
    }
    const QAudioFormat format = outputFormat(device);
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->setBufferSize(format.bytesForFrames(outputBufferFrames));
    m_stream = std::make_unique<MixStream>(m_mixer, format);
    m_stream->open(QIODevice::ReadOnly);
    m_sink->start(m_stream.get());
    if (m_sink->error() != QAudio::NoError) {
        qWarning("Sound: the audio output did not start (error %d)", static_cast<int>(m_sink->error()));
        m_sink.reset();
        m_stream.reset();
        return false;
    }
    m_toldNoDevice = false;
    return true;
}

void DeskSound::stopWhenIdle()
{
    if (!m_mixer.isIdle())
        return;
    m_idleCheck.stop();
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
        m_stream.reset();
    }
}

}
