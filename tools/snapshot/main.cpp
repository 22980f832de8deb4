// Paints a style's rig on a transparent image with a neutral drive and writes it as PNG:
// for looking at the pet without a desktop, and for image-based checks.
//
// Usage: pemmo-snapshot --style ID [--size PX] [--time S] [--out FILE.png]
//        pemmo-snapshot --all DIR [--size PX] [--time S]

#include "pet/eye_drive.h"
#include "pet/eye_style_spec.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/rig.h"
#include "pet/rig/texture_parts.h"
#include "pet/rig/textures.h"
#include "toolkit/canvas.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace pemmo {
namespace {

struct Options {
    std::string style;
    std::string allDir;
    std::string out;
    int size = 240;
    double time = 0.0;
};

constexpr int minSize = 16;
constexpr int maxSize = 4096;
// Face size as a share of the image: small enough that a body with its limbs fits.
constexpr double faceScale = 0.13;
// How long to wait for the style's pictures before painting without them.
constexpr int pictureWaitMs = 5000;

void usage()
{
    std::fprintf(stderr,
        "usage: pemmo-snapshot --style ID [--size PX] [--time S] [--out FILE.png]\n"
        "       pemmo-snapshot --all DIR [--size PX] [--time S]\n");
}

std::optional<Options> parse(const QStringList& args)
{
    Options options;
    for (int i = 1; i < args.size(); ++i) {
        const QString& flag = args[i];
        if (i + 1 >= args.size())
            return std::nullopt;
        const QString value = args[++i];
        bool ok = true;
        if (flag == QLatin1String("--style")) {
            options.style = value.toStdString();
        } else if (flag == QLatin1String("--all")) {
            options.allDir = value.toStdString();
        } else if (flag == QLatin1String("--out")) {
            options.out = value.toStdString();
        } else if (flag == QLatin1String("--size")) {
            options.size = value.toInt(&ok);
            ok = ok && options.size >= minSize && options.size <= maxSize;
        } else if (flag == QLatin1String("--time")) {
            options.time = value.toDouble(&ok);
            ok = ok && std::isfinite(options.time);
        } else {
            ok = false;
        }
        if (!ok)
            return std::nullopt;
    }
    if (options.style.empty() == options.allDir.empty())
        return std::nullopt;
    return options;
}

// The style whose id is exactly `id`.
std::optional<EyeStyle> styleNamed(const std::string& id)
{
    for (int i = 0; i < eyeStyleCount; ++i) {
        const auto style = static_cast<EyeStyle>(i);
        if (styleId(style) == id)
            return style;
    }
    return std::nullopt;
}

// The parts of the style's rig that exist so far, in rig order: the back pieces, the
// painted body and the front pieces.
Rig availableRig(const EyeStyleSpec& spec)
{
    std::vector<Part> parts;
    if (!spec.texture)
        return Rig(std::move(parts));
    std::vector<TexturePart> back;
    std::vector<TexturePart> front;
    for (const TexturePart& piece : spec.pieces)
        (piece.front ? front : back).push_back(piece);
    if (!back.empty())
        parts.push_back({ PartKind::pieces, std::make_shared<TexturePartsPart>(*spec.texture, back) });
    parts.push_back({ PartKind::head, std::make_shared<TextureHeadPart>(*spec.texture) });
    if (!front.empty())
        parts.push_back({ PartKind::piecesFront, std::make_shared<TexturePartsPart>(*spec.texture, front) });
    return Rig(std::move(parts));
}

QImage paintOnce(const Rig& rig, const EyeSceneParams& params, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        Canvas canvas(painter);
        rig.paint(canvas, QSizeF(size, size), params);
    }
    painter.end();
    return image;
}

// Paints, lets the pictures the paint asked for arrive, and paints again with them.
QImage snapshot(EyeStyle style, const Options& options)
{
    const EyeConfig config = EyeConfig {}.withStyle(style);
    EyeDrive drive;
    drive.reset(0.0);
    drive.time = options.time;
    const EyeSceneParams params { .config = config, .drive = drive, .scale = faceScale, .showWish = false };
    const Rig rig = availableRig(styleSpec(style));

    paintOnce(rig, params, options.size);
    QElapsedTimer waited;
    waited.start();
    Textures& textures = Textures::instance();
    while (textures.loadsInFlight() > 0 && waited.elapsed() < pictureWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return paintOnce(rig, params, options.size);
}

bool write(const QImage& image, const QString& path)
{
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "pemmo-snapshot: cannot write %s\n", qPrintable(path));
    return false;
}

int run(const Options& options)
{
    if (!options.allDir.empty()) {
        const QDir dir(QString::fromStdString(options.allDir));
        if (!QDir().mkpath(dir.absolutePath())) {
            std::fprintf(stderr, "pemmo-snapshot: cannot make %s\n", qPrintable(dir.absolutePath()));
            return 1;
        }
        for (int i = 0; i < eyeStyleCount; ++i) {
            const auto style = static_cast<EyeStyle>(i);
            const QString name = QString::fromUtf8(styleId(style).data(), static_cast<int>(styleId(style).size()));
            if (!write(snapshot(style, options), dir.filePath(name + QStringLiteral(".png"))))
                return 1;
        }
        return 0;
    }
    const std::optional<EyeStyle> style = styleNamed(options.style);
    if (!style) {
        std::fprintf(stderr, "pemmo-snapshot: no style \"%s\"\n", options.style.c_str());
        return 2;
    }
    const QString out = options.out.empty() ? QString::fromStdString(options.style + ".png")
                                            : QString::fromStdString(options.out);
    return write(snapshot(*style, options), out) ? 0 : 1;
}

}
}

int main(int argc, char** argv)
{
    // Drawing needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Read before the application, which would take "--style" as its own option.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const std::optional<pemmo::Options> options = pemmo::parse(args);
    int noArgs = 1;
    QGuiApplication app(noArgs, argv);
    if (!options) {
        pemmo::usage();
        return 2;
    }
    return pemmo::run(*options);
}
