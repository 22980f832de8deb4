/*
 * Measures how each clip's gesture looks against the resting eyes and hands the caller the clips
 * that stand apart. choose() waits for the textures, draws the resting cell as the base, and
 * measureNext() then scores one clip per event loop turn, so the interface can respond in between.
 */
#include "pet/panels/clip_chooser.h"

#include "pet/panels/clip_maker.h"

#include <QPointer>
#include <QTimer>

namespace pemmo {

// Shared by the queued callbacks, which keep it alive between steps; each choose() call has its
// own.
struct ClipChooser::Job {
    EyeConfig config;
    Done done;
    Fit fit;
    moments::Cell base;
    int area = 1;
    std::vector<moments::GestureScore> scores;
};

ClipChooser::ClipChooser(QObject* parent)
    : QObject(parent)
{
}

ClipChooser::~ClipChooser() = default;

void ClipChooser::choose(const EyeConfig& config, Done done)
{
    auto job = std::make_shared<Job>();
    job->config = config;
    job->done = std::move(done);
    job->scores.reserve(moments::clips.size());
    QPointer<ClipChooser> self(this);
    moments::warmTextures(config.style, [self, job] {
        // If the chooser is gone the run ends here and done is not called.
        if (!self)
            return;
        job->fit = moments::fitFor(job->config);
        const std::array<std::pair<std::optional<EyeGesture>, double>, 1> rest { { { std::nullopt, 0.0 } } };
        job->base = std::move(moments::cells(job->config, rest, job->fit).front());
        job->area = moments::area(job->base);
        QTimer::singleShot(0, self, [self, job] { self->measureNext(job); });
    });
}

void ClipChooser::measureNext(std::shared_ptr<Job> job)
{
    // The number of scores doubles as the position in the clip list, so each step must add exactly
    // one.
    const std::size_t next = job->scores.size();
    if (next < moments::clips.size()) {
        const EyeGesture gesture = moments::clips[next].gesture;
        std::array<std::pair<std::optional<EyeGesture>, double>, moments::measuredFractions.size()> samples;
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = { gesture, moments::measuredFractions[i] };
        job->scores.push_back(moments::scoreOf(
            static_cast<int>(next), moments::cells(job->config, samples, job->fit), job->base, job->area));
        // The timer is bound to this object, so destroying the chooser cancels the remaining
        // steps.
        QTimer::singleShot(0, this, [this, job] { measureNext(job); });
        return;
    }
    std::vector<Clip> offered;
    for (const int index : moments::distinct(job->scores, job->area, static_cast<int>(moments::clips.size())))
        offered.push_back(moments::clips[static_cast<std::size_t>(index)]);
    if (job->done)
        job->done(std::move(offered));
}

}
