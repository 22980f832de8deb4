#include "pet/rig/textures.h"

#include "toolkit/asset_bundle.h"
#include "toolkit/clock.h"
#include "toolkit/regular_file.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace pemmo {

namespace {

// A picture file of the user's: a large photograph is well below this.
constexpr qint64 largestPictureBytes = qint64(64) << 20;

std::unique_ptr<Textures>& installedTextures()
{
    static std::unique_ptr<Textures> textures;
    return textures;
}

constexpr double ownSize = std::numeric_limits<double>::infinity();

constexpr char assetFormat[] = "png";

// A request's size, or the picture's own size for an empty or unusable one.
QSizeF askedOf(QSizeF shown)
{
    return shown.width() > 0 && shown.height() > 0 ? shown : QSizeF(ownSize, ownSize);
}

// The size a picture of `own` pixels is kept at when asked for at `asked` device pixels.
QSize keptSize(QSize own, QSizeF asked)
{
    const double share = Textures::keptMargin
        * std::max(asked.width() / std::max(1, own.width()), asked.height() / std::max(1, own.height()));
    if (!(share < 1))
        return own;
    // A share that lands on a whole pixel but for rounding keeps that pixel.
    constexpr double rounding = 1e-6;
    return { std::max(1, static_cast<int>(std::ceil(own.width() * share - rounding))),
        std::max(1, static_cast<int>(std::ceil(own.height() * share - rounding))) };
}

// Decodes the first frame; premultiplied, the form the canvas draws meshes from, and made
// smaller by averaging (as a filter sees it from afar) when asked for smaller.
std::optional<std::string> decode(QImageReader& reader, QSizeF asked, QImage& out, QSize& own)
{
    QImage image = reader.read();
    if (image.isNull())
        return reader.errorString().toStdString();
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    own = image.size();
    const QSize kept = keptSize(own, asked);
    out = kept == own ? std::move(image) : image.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return std::nullopt;
}

}

Textures::Textures(const AssetBundle& bundle, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_bundle(bundle)
    , m_clock(clock)
{
}

Textures& Textures::instance()
{
    std::unique_ptr<Textures>& textures = installedTextures();
    if (!textures)
        textures = std::make_unique<Textures>(AssetBundle::instance(), SystemClock::instance());
    return *textures;
}

void Textures::resetInstance()
{
    installedTextures().reset();
}

const QImage* Textures::get(std::string_view path, QSizeF shown)
{
    return request(Source::asset, path, shown);
}

const QImage* Textures::getFile(std::string_view path)
{
    return request(Source::file, path, {});
}

const QImage* Textures::request(Source source, std::string_view path, QSizeF shown)
{
    if (path.empty())
        return nullptr;
    Shelf& shelf = shelfOf(source);
    const Kept& entry = takeAsked(shelf, path, shown);
    const QImage* kept = entry.image ? &*entry.image : nullptr;
    // A kept picture asked for larger is read again, and handed out meanwhile.
    if ((!kept || outgrown(entry.sizes, *kept)) && mayStart(shelf, path))
        start(source, std::string(path), {});
    return kept;
}

bool Textures::mayStart(const Shelf& shelf, std::string_view path) const
{
    if (shelf.loading.contains(path))
        return false;
    if (const auto failed = shelf.failedAtMs.find(path); failed != shelf.failedAtMs.end()) {
        const std::int64_t since = m_clock.monotonicMs() - failed->second;
        if (since >= 0 && since < retryMs)
            return false;
    }
    return true;
}

Textures::Kept& Textures::takeAsked(Shelf& shelf, std::string_view path, QSizeF shown)
{
    const QSizeF asked = askedOf(shown);
    // A part asks with the same string at every step: where its characters lie picks the
    // slot, and a path found there is compared, not hashed.
    auto*& recent = shelf.recent[(reinterpret_cast<std::uintptr_t>(path.data()) >> 4) % shelf.recent.size()];
    if (!recent || recent->first != path) {
        auto entry = shelf.kept.find(path);
        if (entry == shelf.kept.end())
            entry = shelf.kept.emplace(std::string(path), Kept { .sizes = Sizes { .asked = asked } }).first;
        recent = &*entry;
    }
    Kept& kept = recent->second;
    kept.sizes.asked = kept.sizes.asked.expandedTo(asked);
    return kept;
}

bool Textures::outgrown(const Sizes& sizes, const QImage& kept)
{
    const bool smallerThanOwn = kept.width() < sizes.own.width() || kept.height() < sizes.own.height();
    // Half a pixel of slack: a size that rounded down is not read again.
    return smallerThanOwn && (sizes.asked.width() > kept.width() + 0.5 || sizes.asked.height() > kept.height() + 0.5);
}

void Textures::load(std::string_view path, std::function<void(bool)> done)
{
    if (path.empty()) {
        if (done)
            done(false);
        return;
    }
    (void)takeAsked(m_assets, path, {});
    start(Source::asset, std::string(path), std::move(done));
}

void Textures::start(Source source, std::string path, std::function<void(bool)> done)
{
    Shelf& shelf = shelfOf(source);
    const auto [entry, isNew] = shelf.loading.try_emplace(path);
    if (done)
        entry->second.push_back(std::move(done));
    if (!isNew)
        return;
    QTimer::singleShot(0, this, [this, source, path = std::move(path)] { finish(source, path); });
}

void Textures::finish(Source source, const std::string& path)
{
    Shelf& shelf = shelfOf(source);
    const std::optional<std::string> error = read(source, path);
    if (error) {
        shelf.failedAtMs[path] = m_clock.monotonicMs();
        // Without the asset folder the bundle has already said so, once for every file.
        if (source != Source::asset || m_bundle.hasRoot())
            qDebug().noquote() << QStringLiteral("Textures: could not load %1: %2")
                                  .arg(QString::fromStdString(path), QString::fromStdString(*error));
    } else {
        shelf.failedAtMs.erase(path);
    }
    std::vector<std::function<void(bool)>> waiting;
    if (const auto entry = shelf.loading.find(path); entry != shelf.loading.end()) {
        waiting = std::move(entry->second);
        shelf.loading.erase(entry);
    }
    for (const auto& done : waiting)
        done(!error);
}

std::optional<std::string> Textures::read(Source source, const std::string& path)
{
    switch (source) {
    case Source::asset: {
        const std::optional<QByteArray> bytes = m_bundle.read(path);
        if (!bytes)
            return std::string("no such asset");
        return putBytes(path, *bytes);
    }
    case Source::file: {
        // Only a regular file of a picture's size: a folder, a device or a pipe named in
        // the settings is never read (a pipe would block the loop, a device might never end).
        if (!QFileInfo(QString::fromStdString(path)).isAbsolute())
            return std::string("not an absolute path");
        // Each refusal is said with the path below, as any picture that fails.
        const Result<QByteArray> bytes = readRegularFile(QString::fromStdString(path), largestPictureBytes);
        if (!bytes)
            return bytes.failure().message;
        QBuffer buffer;
        buffer.setData(*bytes);
        // The name's suffix is tried first, then what the bytes look like.
        QImageReader reader(&buffer, QFileInfo(QString::fromStdString(path)).suffix().toLatin1());
        QImage image;
        QSize own;
        if (auto error = decode(reader, QSizeF(ownSize, ownSize), image, own))
            return error;
        return store(source, path, std::move(image));
    }
    }
    return std::string("unknown source");
}

std::optional<std::string> Textures::putBytes(std::string_view path, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // The pet's own pictures are PNG, which Qt reads itself: a reader told so asks none of
    // the image format plugins, which guessing the format from the bytes loads every one of.
    QImageReader reader(&buffer, assetFormat);
    reader.setAutoDetectImageFormat(false);
    QImage image;
    QSize own;
    const auto entry = m_assets.kept.find(path);
    const QSizeF asked = entry != m_assets.kept.end() ? entry->second.sizes.asked : QSizeF(ownSize, ownSize);
    if (auto error = decode(reader, asked, image, own))
        return error;
    if (path.empty())
        return std::string("empty path");
    m_assets.kept[std::string(path)].sizes = Sizes { .asked = asked, .own = own };
    return store(Source::asset, path, std::move(image));
}

std::optional<std::string> Textures::store(Source source, std::string_view path, QImage image)
{
    if (path.empty())
        return std::string("empty path");
    Shelf& shelf = shelfOf(source);
    // Replaced in place, so pointers handed out earlier stay valid.
    std::optional<QImage>& kept = shelf.kept[std::string(path)].image;
    if (kept)
        *kept = std::move(image);
    else
        kept.emplace(std::move(image));
    emit changed();
    return std::nullopt;
}

int Textures::loadsInFlight() const
{
    return static_cast<int>(m_assets.loading.size() + m_files.loading.size());
}

}
