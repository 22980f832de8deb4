#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/panels/gif_cache.h"
#include "pet/settings/eye_config.h"
#include "toolkit/result.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace pemmo {

namespace moments {

// Loads the style's pictures that are not loaded yet, one after another, then calls
// `done`; a picture that cannot be loaded is skipped.
void warmTextures(EyeStyle style, std::function<void()> done);

}

// Makes the GIF clip of the pet playing a gesture: from the cache when it has it, else
// drawn frame by frame on the event loop (one frame a turn, so the window stays live),
// encoded on a worker thread from the frames' bytes, and kept in the cache. The folder
// is pruned on every miss; a cache that cannot be used only costs the caching.
class ClipMaker : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(Result<QByteArray>)>;
    // The app version of the cache key; asked of the host when not given.
    using VersionSource = std::function<void(std::function<void(std::string)>)>;

    explicit ClipMaker(GifCache cache, VersionSource version = {}, QObject* parent = nullptr);
    ~ClipMaker() override;

    // `done` runs once, later on the event loop, unless the maker has gone by then.
    // Makes run side by side; each answers for itself.
    void make(const EyeConfig& config, EyeGesture gesture, Done done);

    // Clips being made now.
    [[nodiscard]] int inFlight() const { return m_inFlight; }

private:
    struct Job;

    void start(std::shared_ptr<Job> job, const std::string& appVersion);
    void drawNext(std::shared_ptr<Job> job);
    void encode(std::shared_ptr<Job> job);
    void finish(std::shared_ptr<Job> job, Result<QByteArray> gif);

    GifCache m_cache;
    VersionSource m_version;
    int m_inFlight = 0;
};

}
