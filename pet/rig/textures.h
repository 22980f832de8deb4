#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSizeF>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
//
// An asset picture asked for with the size it is shown at is kept at about that size
// (times `keptMargin`, never above its own size) rather than at the size it was painted
// at, which for a pet on the desk is several times larger on each side. Asked for larger
// than it is kept, it is read again at the new size, and the smaller one is handed out
// until that one arrives.
class Textures : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t retryMs = 10'000;
    // How much larger than shown a picture is kept: the pet's breathing, bob and squash
    // stay within it, and the last scaling is a gentle one that bilinear filtering
    // follows well.
    static constexpr double keptMargin = 1.5;

    Textures(const AssetBundle& bundle, const Clock& clock, QObject* parent = nullptr);

    // The one cache of this engine, reading from the process's asset bundle.
    static Textures& instance();
    static void resetInstance();

    // The decoded asset picture, or null: null for an empty path; otherwise, when it is
    // not cached, its load is started unless one runs or it failed within the last
    // `retryMs`. `shown` is how many device pixels the whole picture covers where it is
    // drawn; empty asks for the picture at its own size. The pointer stays valid for the
    // cache's life.
    [[nodiscard]] const QImage* get(std::string_view path, QSizeF shown = {});
    // As `get`, but reads a regular image file from the file system (the wallpaper).
    [[nodiscard]] const QImage* getFile(std::string_view path);

    // Loads an asset at its own size now (whatever failed before) and calls `done` with
    // whether the picture is cached. A load already running for the path is joined, not
    // repeated.
    void load(std::string_view path, std::function<void(bool)> done = {});
    // Decodes `bytes` (PNG, the first frame) and caches the picture under the asset path at the
    // size asked for it, replacing any earlier one, then announces it. Undecodable bytes
    // change nothing and give the decoder's error.
    [[nodiscard]] std::optional<std::string> putBytes(std::string_view path, const QByteArray& bytes);

    // Loads started and not yet finished.
    [[nodiscard]] int loadsInFlight() const;

signals:
    // A picture arrived.
    void changed();

private:
    enum class Source { asset, file };

    // What a picture was asked for at, and how large it is in its file.
    struct Sizes {
        QSizeF asked; // device pixels, the largest asked; infinite for its own size
        QSize own;
    };

    // A path's sizes, and its picture once one arrived. Both in one entry: each part made of
    // pictures asks for its picture at every step of the pet, and one lookup finds both.
    struct Kept {
        Sizes sizes;
        std::optional<QImage> image;
    };
    // Paths hashed and looked up by a view, without a string made for each.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const { return std::hash<std::string_view> {}(path); }
    };
    template<typename T>
    using ByPath = std::unordered_map<std::string, T, PathHash, std::equal_to<>>;
    // The pictures of one source, keyed by path.
    struct Shelf {
        ByPath<Kept> kept;
        // The entries last found, in slots by where the asked path's characters lie: the
        // parts ask for the same few paths at every step of the pet, and a path found in its
        // slot is compared, not hashed. Entries are never dropped, so none goes stale.
        std::array<ByPath<Kept>::value_type*, 16> recent {};
        std::map<std::string, std::vector<std::function<void(bool)>>, std::less<>> loading;
        std::map<std::string, std::int64_t, std::less<>> failedAtMs;
    };

    Shelf& shelfOf(Source source) { return source == Source::asset ? m_assets : m_files; }
    const QImage* request(Source source, std::string_view path, QSizeF shown);
    // Whether a load may start: none runs, and none failed within `retryMs`.
    [[nodiscard]] bool mayStart(const Shelf& shelf, std::string_view path) const;
    // Takes a request's size into the largest one asked for the path; the path's entry.
    static Kept& takeAsked(Shelf& shelf, std::string_view path, QSizeF shown);
    // Whether the kept picture is smaller than the largest size asked and than its own.
    [[nodiscard]] static bool outgrown(const Sizes& sizes, const QImage& kept);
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
