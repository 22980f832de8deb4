/*
 * Turns an eye style and a gesture into the bytes of a looping GIF. A request becomes a Job that
 * goes from make to start, then straight to finish on a cache hit, or through texture loading,
 * drawNext and encode on a miss. The shared Job carries the state from one event-loop turn to the
 * next, and only the GIF encoding is put on a worker thread. Callbacks that may come after the
 * maker is gone hold a QPointer and then drop the answer.
 */
#include "pet/panels/clip_maker.h"

#include "pet/host_link/native_bridge.h"
#include "pet/panels/moments.h"
#include "pet/rig/textures.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/gif_writer.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <vector>

namespace pemmo {

namespace moments {

namespace {

// The next load is started from the callback of the one before, so loads follow each other. The
// callback holds the shared list, which keeps the strings alive for as long as the chain runs.
void warmEach(std::shared_ptr<std::vector<std::string>> paths, std::size_t next, std::function<void()> done)
{
    if (next >= paths->size()) {
        done();
        return;
    }
    const std::string& path = (*paths)[next];
    // The outcome of the load is ignored, so a picture that fails does not keep `done` from being
    // reached.
    Textures::instance().load(path, [paths, next, done = std::move(done)](bool) mutable {
        warmEach(paths, next + 1, std::move(done));
    });
}

}

void warmTextures(EyeStyle style, std::function<void()> done)
{
    const EyeStyleSpec& spec = styleSpec(style);
    auto paths = std::make_shared<std::vector<std::string>>();
    Textures& textures = Textures::instance();
    const auto wanted = [&](std::string_view path) {
        // A picture already there is not loaded again.
        if (!path.empty() && textures.get(path) == nullptr)
            paths->emplace_back(path);
    };
    if (spec.texture != nullptr)
        wanted(spec.texture->asset);
    for (const TexturePart& piece : spec.pieces)
        wanted(piece.asset);
    warmEach(std::move(paths), 0, std::move(done));
}

}

struct ClipMaker::Job {
    EyeConfig config;
    EyeGesture gesture = EyeGesture::happy;
    Done done;
    std::string key;
    // Stays false on a cache hit, so finish does not store a clip that was just read; a miss sets
    // it to what prune answers.
    bool caching = false;
    std::vector<double> fractions;
    Fit fit;
    // Its size is also the index of the next fraction to draw, so drawNext needs no counter.
    std::vector<QByteArray> frames;
    QImage scratch;
};

ClipMaker::ClipMaker(GifCache cache, VersionSource version, QObject* parent)
    : QObject(parent)
    , m_cache(std::move(cache))
    , m_version(std::move(version))
{
    if (!m_version)
        m_version = [](std::function<void(std::string)> answer) { NativeBridge::appVersion(std::move(answer)); };
}

ClipMaker::~ClipMaker() = default;

void ClipMaker::make(const EyeConfig& config, EyeGesture gesture, Done done)
{
    auto job = std::make_shared<Job>();
    job->config = config;
    job->gesture = gesture;
    job->done = std::move(done);
    // Counted before the version is asked for, as the answer may come at once; finish takes it
    // back on success and failure alike.
    ++m_inFlight;
    QPointer<ClipMaker> self(this);
    m_version([self, job](std::string appVersion) {
        if (self)
            self->start(job, appVersion);
    });
}

void ClipMaker::start(std::shared_ptr<Job> job, const std::string& appVersion)
{
    job->key = moments::gifKey(appVersion, job->config, job->gesture);
    if (std::optional<QByteArray> cached = m_cache.read(job->key)) {
        // Put off to a later turn so that `done` does not run inside make. With `this` as the
        // context, the call is dropped if the maker goes first.
        QTimer::singleShot(0, this, [this, job, bytes = std::move(*cached)] { finish(job, bytes); });
        return;
    }
    // Pruning also makes the folder that store writes to later, so it has to come first.
    job->caching = m_cache.prune(moments::versionPart(job->key));
    if (!job->caching)
        qWarning("Moments: the clip cache in %s cannot be used; the clip is made without it", qPrintable(m_cache.folder()));
    job->fractions = moments::frameFractions(moments::gestureSeconds(job->config, job->gesture));
    job->frames.reserve(job->fractions.size());
    QPointer<ClipMaker> self(this);
    moments::warmTextures(job->config.style, [self, job] {
        if (!self)
            return;
        // Measured once the pictures are in, so a body of pictures is measured whole.
        job->fit = moments::clipFit(job->config, job->gesture);
        self->drawNext(job);
    });
}

void ClipMaker::drawNext(std::shared_ptr<Job> job)
{
    // With n fractions this runs n + 1 times: the last call finds them all drawn, frees the
    // scratch picture and goes on to encode.
    const std::size_t k = job->frames.size();
    if (k >= job->fractions.size()) {
        job->scratch = QImage();
        encode(job);
        return;
    }
    job->frames.push_back(moments::clipFrame(job->config, job->gesture, job->fractions[k], job->fit, job->scratch));
    QTimer::singleShot(0, this, [this, job] { drawNext(job); });
}

void ClipMaker::encode(std::shared_ptr<Job> job)
{
    // The worker only carries this pointer along; it is tested and used back on the event loop.
    QPointer<ClipMaker> self(this);
    // The worker owns the frames; the answer comes back to the event loop.
    QThreadPool::globalInstance()->start([self, job, frames = std::move(job->frames)]() mutable {
        const GifLook look { .width = moments::clipSide,
            .height = moments::clipSide,
            .frameMs = moments::frameMs,
            .sampleFactor = 10 };
        Result<QByteArray> gif = writeLoopingGif(frames, look);
        frames.clear();
        QMetaObject::invokeMethod(qApp, [self, job, gif = std::move(gif)]() mutable {
            if (self)
                self->finish(job, std::move(gif));
        }, Qt::QueuedConnection);
    });
}

void ClipMaker::finish(std::shared_ptr<Job> job, Result<QByteArray> gif)
{
    // Lowered before `done` runs, so a callback that asks inFlight no longer counts this clip.
    --m_inFlight;
    // A failed encoding is not cached, and a failed store costs only a warning: the caller still
    // gets the clip.
    if (gif && job->caching && !m_cache.store(job->key, *gif))
        qWarning("Moments: clip %s not kept in the cache", job->key.c_str());
    if (job->done)
        job->done(std::move(gif));
}

}
