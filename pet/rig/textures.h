#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

class AssetBundle;
class Clock;

// The painted pictures of the textured styles and the user's wallpaper picture, decoded
// once and kept for the run. Painters ask every frame and draw nothing for a picture that
// has not arrived; each arrival is announced with `changed`, and the listeners repaint.
//
// Loads run on the event loop after the request returns, one per path at a time. A path
// that failed is tried again on a later request, but not sooner than `retryMs`
// after the failure, so a missing picture is not re-read on every frame.
class Textures : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t retryMs = 10'000;

    Textures(const AssetBundle& bundle, const Clock& clock, QObject* parent = nullptr);

    // The one cache of this engine, reading from the process's asset bundle.
    static Textures& instance();
    static void resetInstance();

    // The decoded asset picture, or null: null for an empty path; otherwise, when it is
    // not cached, its load is started unless one runs or it failed within the last
    // `retryMs`. The pointer stays valid for the cache's life.
    [[nodiscard]] const QImage* get(std::string_view path);
    // As `get`, but reads a regular image file from the file system (the wallpaper).
    [[nodiscard]] const QImage* getFile(std::string_view path);

    // Loads an asset now (whatever failed before) and calls `done` with whether the
    // picture is cached. A load already running for the path is joined, not repeated.
    void load(std::string_view path, std::function<void(bool)> done = {});
    // Decodes `bytes` (the first frame) and caches the picture under the asset path,
    // replacing any earlier one, then announces it. Undecodable bytes change nothing and
    // give the decoder's error.
    [[nodiscard]] std::optional<std::string> putBytes(std::string_view path, const QByteArray& bytes);

    // Loads started and not yet finished.
    [[nodiscard]] int loadsInFlight() const;

signals:
    // A picture arrived.
    void changed();

private:
    enum class Source { asset, file };

    // The pictures of one source, keyed by path.
    struct Shelf {
        std::map<std::string, QImage, std::less<>> images;
        std::map<std::string, std::vector<std::function<void(bool)>>, std::less<>> loading;
        std::map<std::string, std::int64_t, std::less<>> failedAtMs;
    };

    Shelf& shelfOf(Source source) { return source == Source::asset ? m_assets : m_files; }
    const QImage* request(Source source, std::string_view path);
    void start(Source source, std::string path, std::function<void(bool)> done);
    void finish(Source source, const std::string& path);
    // The picture's bytes or image, or why there is none.
    std::optional<std::string> read(Source source, const std::string& path);
    std::optional<std::string> store(Source source, std::string_view path, QImage image);

    const AssetBundle& m_bundle;
    const Clock& m_clock;
    Shelf m_assets;
    Shelf m_files;
};

}
