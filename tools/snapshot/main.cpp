// Paints a style's pet as the desk does, on a transparent image with a neutral drive, and
// writes it as PNG: for looking at the pet without a desktop, and for image-based checks.
//
// Usage: pemmo-snapshot --style ID [--size PX] [--time S] [--pose NAME] [--wear PROP] [--backdrop NAME]
//                       [--out FILE.png]
//        pemmo-snapshot --all DIR [--size PX] [--time S] [--pose NAME] [--wear PROP] [--backdrop NAME]
//        pemmo-snapshot --sheet FILE.png [--size PX] [--time S] [--styles ID,ID,...] [--wear PROP]
//                       [--backdrop NAME]
// Poses: rest, blink (half shut), shut, left, right, squint, smile, wave (arms up, a leg,
// the ears, the tail and the whiskers moved). The sheet shows every style (or the listed
// ones) in each pose, one style a row. Each picture is a thumbnail: the pet fills its frame,
// at one scale for all the poses of a style, so the poses of a row compare. The backdrop
// is a desktop to look at the pet on: none (transparent), dark, light or grey. The pet can
// wear a prop in every picture (a crown, a headset, shades, ...), fully on or, with
// --amount, part of the way as it is put on or taken off.

#include "pet/core/eye_drive.h"
#include "pet/core/face_prop.h"
#include "pet/desk/painting/desk_scene.h"
#include "pet/desk/painting/desk_snapshot.h"
#include "pet/panels/clip_maker.h"
#include "pet/rig/face_ink.h"
#include "pet/rig/textures.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/asset_bundle.h"
#include "toolkit/canvas.h"
#include "toolkit/inked_bounds.h"
#include "toolkit/result.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pemmo {
namespace {

struct Options {
    std::string style;
    std::string allDir;
    std::string out;
    std::string sheet;
    std::string pose = "rest";
    // The prop worn in every picture, and how far it is on (0..1).
    FaceProp wear = FaceProp::none;
    double amount = 1.0;
    // Empty: transparent pictures, a grey sheet.
    std::string backdrop;
    // Ids of the styles a sheet shows; empty for all.
    std::vector<std::string> styles;
    int size = 240;
    double time = 0.0;
};

constexpr int minSize = 16;
constexpr int maxSize = 4096;
// A sheet is one picture of 4 bytes a pixel: every style at the usual size fits with room
// to spare, while a few styles at the largest size would take gigabytes.
constexpr qint64 maxSheetPixels = 64 * 1024 * 1024;
// How long to wait for the style's pictures before painting without them.
constexpr int pictureWaitMs = 5000;

// One line, which a manual page made of the help keeps as it stands; the options below say
// which go with which.
constexpr const char* usageLines = "usage: pemmo-snapshot --style ID | --all DIR | --sheet FILE.png [options]\n";

// Desktops to look at a pet on: a dark and a light one, and the sheet's neutral grey.
struct Backdrop {
    const char* name;
    QRgb colour;
};
constexpr std::array<Backdrop, 4> backdrops { {
    { "none", 0x00000000 },
    { "dark", face_ink::darkDesk },
    { "light", face_ink::lightDesk },
    { "grey", 0xFF555A63 },
} };

std::optional<QRgb> backdropNamed(const std::string& name)
{
    for (const Backdrop& backdrop : backdrops) {
        if (name == backdrop.name)
            return backdrop.colour;
    }
    return std::nullopt;
}

// The props --wear takes, by the names the wardrobe keeps them under.
std::string propList()
{
    std::string list;
    for (int i = 1; i < facePropCount; ++i) {
        list += i > 1 ? ", " : "";
        list += enumName(static_cast<FaceProp>(i));
    }
    return list;
}

void usage(const std::string& problem)
{
    std::fprintf(stderr, "pemmo-snapshot: %s\n%sposes: rest blink shut left right squint smile wave\n(--help for more)\n",
        problem.c_str(), usageLines);
}

// The whole help on standard output, with every style id the program accepts.
void help()
{
    std::printf("%s\npemmo-snapshot paints one of the pet's looks to a PNG file, without a desktop.\n\n"
                "  --style ID        the look to paint, by its id (listed below)\n"
                "  --all DIR         every look, one file DIR/ID.png each; DIR is made, not the\n"
                "                    folders above it\n"
                "  --sheet FILE.png  every look (or those --styles names) in every pose, one a row\n"
                "  --styles ID,...   the looks --sheet shows (all)\n"
                "  --size PX         width and height of each picture, %d to %d (240)\n"
                "  --time S          seconds into the pet's life, for the parts that move (0)\n"
                "  --pose NAME       rest, blink, shut, left, right, squint, smile or wave (rest)\n"
                "  --wear PROP       a prop the pet wears: %s\n"
                "  --amount A        how far the worn prop is on, 0 to 1, as while it is put on (1)\n"
                "  --backdrop NAME   none, dark, light or grey behind the pet (none; grey for a sheet)\n"
                "  --out FILE.png    where --style writes (ID.png)\n"
                "  --help, -h        this text\n"
                "  --version         the version\n\n"
                "The pictures come from $PEMMO_ASSETS when set, else from the build tree or from\n"
                "share/pemmo beside the program's folder.\n\n"
                "Styles:\n",
        usageLines, minSize, maxSize, propList().c_str());
    for (int i = 0; i < eyeStyleCount; ++i) {
        const auto style = static_cast<EyeStyle>(i);
        const std::string_view id = styleId(style);
        const std::string_view label = styleLabel(style);
        std::printf("  %-14.*s %.*s\n", static_cast<int>(id.size()), id.data(), static_cast<int>(label.size()), label.data());
    }
}

Result<Options> parse(const QStringList& args)
{
    const auto refused = [](const QString& problem) { return Result<Options>::failed("usage", problem.toStdString()); };
    Options options;
    bool amountGiven = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& flag = args[i];
        const bool known = QStringList { QStringLiteral("--style"), QStringLiteral("--all"), QStringLiteral("--sheet"),
            QStringLiteral("--styles"), QStringLiteral("--pose"), QStringLiteral("--out"), QStringLiteral("--size"),
            QStringLiteral("--time"), QStringLiteral("--backdrop"), QStringLiteral("--wear"),
            QStringLiteral("--amount") }.contains(flag);
        if (!known)
            return refused(QStringLiteral("unknown option ") + flag);
        if (i + 1 >= args.size())
            return refused(flag + QStringLiteral(" needs a value"));
        const QString value = args[++i];
        bool ok = true;
        if (flag == QLatin1String("--style")) {
            options.style = value.toStdString();
        } else if (flag == QLatin1String("--all")) {
            options.allDir = value.toStdString();
        } else if (flag == QLatin1String("--sheet")) {
            options.sheet = value.toStdString();
        } else if (flag == QLatin1String("--styles")) {
            for (const QString& id : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                options.styles.push_back(id.toStdString());
        } else if (flag == QLatin1String("--pose")) {
            options.pose = value.toStdString();
        } else if (flag == QLatin1String("--wear")) {
            const std::optional<FaceProp> prop = enumNamed<FaceProp>(value.toStdString());
            ok = prop && *prop != FaceProp::none;
            options.wear = prop.value_or(FaceProp::none);
        } else if (flag == QLatin1String("--amount")) {
            options.amount = value.toDouble(&ok);
            amountGiven = true;
            ok = ok && options.amount >= 0 && options.amount <= 1;
        } else if (flag == QLatin1String("--backdrop")) {
            options.backdrop = value.toStdString();
            ok = backdropNamed(options.backdrop).has_value();
        } else if (flag == QLatin1String("--out")) {
            options.out = value.toStdString();
        } else if (flag == QLatin1String("--size")) {
            options.size = value.toInt(&ok);
            ok = ok && options.size >= minSize && options.size <= maxSize;
        } else {
            options.time = value.toDouble(&ok);
            ok = ok && std::isfinite(options.time);
        }
        if (!ok)
            return refused(flag + QStringLiteral(" cannot take ") + value);
    }
    if (int(!options.style.empty()) + int(!options.allDir.empty()) + int(!options.sheet.empty()) != 1)
        return refused(QStringLiteral("one of --style, --all and --sheet is needed"));
    if (amountGiven && options.wear == FaceProp::none)
        return refused(QStringLiteral("--amount needs --wear"));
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

// A neutral drive at the options' time, in the pose, wearing the options' prop.
void pose(EyeDrive& drive, const Options& options, const std::string& name)
{
    drive.reset(0.0);
    drive.time = options.time;
    desk_snapshot::applyPose(drive, name);
    if (options.wear != FaceProp::none)
        drive.pose.wardrobe().add(static_cast<std::int32_t>(options.wear), options.amount);
}

// The pet in a square of `side` whose top-left lies at `topLeft`, on a transparent picture.
QImage paintAt(const EyeConfig& config, const EyeDrive& drive, int pixels, double side, QPointF topLeft)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        Canvas canvas(painter);
        canvas.translate(topLeft);
        DeskScene::paintPet(canvas, side, PetPicture { .config = config, .drive = drive });
    }
    painter.end();
    return image;
}

// The asset pictures a style is drawn from; none for a style drawn by shapes alone.
std::vector<std::string_view> picturesOf(EyeStyle style)
{
    const EyeStyleSpec& spec = styleSpec(style);
    std::vector<std::string_view> paths;
    if (spec.texture != nullptr)
        paths.push_back(spec.texture->asset);
    for (const TexturePart& piece : spec.pieces)
        paths.push_back(piece.asset);
    return paths;
}

// Where the pictures were looked for, said as the user set it.
std::string pictureFolder()
{
    const std::string root = AssetBundle::instance().root().toStdString();
    return qEnvironmentVariableIsEmpty("PEMMO_ASSETS") ? root : root + " ($PEMMO_ASSETS)";
}

// Loads the style's pictures at their own size, which every size of picture is drawn
// from, and paints once so that whatever else it draws is asked for; lets them arrive.
// Without one of them the pet would be drawn in part: why it cannot be drawn, then.
std::optional<std::string> loadPictures(const EyeConfig& config)
{
    const std::vector<std::string_view> paths = picturesOf(config.style);
    const std::string id(styleId(config.style));
    if (!paths.empty() && !QFileInfo(AssetBundle::instance().root()).isDir())
        return "cannot draw \"" + id + "\": its pictures are looked for in " + pictureFolder() + ", which is not a folder";
    bool warmed = false;
    moments::warmTextures(config.style, [&] { warmed = true; });
    (void)desk_snapshot::picture(config, DeskScene::restDrive(), minSize);
    QElapsedTimer waited;
    waited.start();
    Textures& textures = Textures::instance();
    while ((!warmed || textures.loadsInFlight() > 0) && waited.elapsed() < pictureWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (const std::string_view path : paths) {
        if (textures.get(path) == nullptr)
            return "cannot draw \"" + id + "\": its picture " + std::string(path) + " cannot be read from " + pictureFolder();
    }
    return std::nullopt;
}

// Says why a style cannot be drawn; true when it can.
bool picturesLoaded(const EyeConfig& config)
{
    const std::optional<std::string> problem = loadPictures(config);
    if (problem)
        std::fprintf(stderr, "pemmo-snapshot: %s\n", problem->c_str());
    return !problem;
}

// Where a style's square goes so that everything it draws in the poses fills the frame
// of `pixels`: one scale and place for all of them.
struct Framing {
    double side = 0;
    QPointF topLeft;
};

Framing frameFor(const EyeConfig& config, const Options& options, std::span<const std::string> poses, int pixels)
{
    // The square is measured small in the middle of a large probe, so that nothing it draws
    // is cut off.
    constexpr int probe = 400;
    constexpr double probeSide = 100;
    constexpr double fill = 0.94;
    const QPointF probeCorner((probe - probeSide) / 2, (probe - probeSide) / 2);
    QRectF inked;
    EyeDrive drive;
    for (const std::string& name : poses) {
        pose(drive, options, name);
        const QImage picture = paintAt(config, drive, probe, probeSide, probeCorner);
        if (const std::optional<QRect> bounds = inkedBounds(picture, 8))
            inked |= QRectF(*bounds).adjusted(0, 0, 1, 1);
    }
    if (inked.isEmpty())
        return { pixels * desk_snapshot::squareShare, QPointF(pixels, pixels) * (1 - desk_snapshot::squareShare) / 2 };
    const double k = fill * pixels / std::max(inked.width(), inked.height());
    const QPointF middle = inked.center() - probeCorner;
    return { probeSide * k, QPointF(pixels, pixels) / 2 - middle * k };
}

QImage onBackdrop(const QImage& picture, QRgb backdrop)
{
    if (qAlpha(backdrop) == 0)
        return picture;
    QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor::fromRgba(backdrop));
    QPainter painter(&out);
    painter.drawImage(0, 0, picture);
    painter.end();
    return out;
}

// One style in one pose, filling its frame; its pictures loaded.
QImage snapshot(EyeStyle style, const Options& options)
{
    const EyeConfig config = EyeConfig {}.withStyle(style);
    const std::array<std::string, 1> only { options.pose };
    const Framing framing = frameFor(config, options, only, options.size);
    EyeDrive drive;
    pose(drive, options, options.pose);
    const QImage picture = paintAt(config, drive, options.size, framing.side, framing.topLeft);
    return onBackdrop(picture, backdropNamed(options.backdrop).value_or(0));
}

// Why --all cannot write its pictures into `folder`, looked at before any is drawn: the
// folder may be made, but no folder above it, so a mistyped path stops here instead of
// leaving the pictures in a new tree.
std::optional<std::string> folderProblem(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory(folder, error))
        return std::nullopt;
    if (fs::exists(folder, error))
        return "cannot use " + folder + " as the folder: it is a file, not a folder";
    fs::path absolute = fs::absolute(folder, error).lexically_normal();
    if (!absolute.has_filename())
        absolute = absolute.parent_path();
    if (!fs::is_directory(absolute.parent_path(), error))
        return "cannot make the folder " + folder + ": the folder " + absolute.parent_path().string() + " does not exist";
    return std::nullopt;
}

// Makes the folder that folderProblem found none in the way of.
std::optional<std::string> makeFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory(folder, error) || fs::create_directory(folder, error))
        return std::nullopt;
    return "cannot make the folder " + folder + ": " + error.message();
}

bool write(const QImage& image, const QString& path)
{
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "pemmo-snapshot: cannot write %s\n", qPrintable(path));
    return false;
}

// The styles a sheet shows: the listed ones, or all; nothing for an unknown id.
std::optional<std::vector<EyeStyle>> sheetStyles(const Options& options)
{
    std::vector<EyeStyle> styles;
    for (const std::string& id : options.styles) {
        const std::optional<EyeStyle> style = styleNamed(id);
        if (!style) {
            std::fprintf(stderr, "pemmo-snapshot: no style \"%s\"\n", id.c_str());
            return std::nullopt;
        }
        styles.push_back(*style);
    }
    if (styles.empty()) {
        for (int i = 0; i < eyeStyleCount; ++i)
            styles.push_back(static_cast<EyeStyle>(i));
    }
    return styles;
}

// The styles in every pose: a label column, then one picture per pose. Their pictures
// are loaded.
std::optional<QImage> contactSheet(const Options& options, const std::vector<EyeStyle>& styles)
{
    const int cell = options.size;
    const int label = 130;
    const int header = 22;
    const std::vector<std::string> poses(desk_snapshot::poseNames.begin(), desk_snapshot::poseNames.end());
    const qint64 width = label + qint64 { cell } * static_cast<qint64>(poses.size());
    const qint64 height = header + qint64 { cell } * static_cast<qint64>(styles.size());
    if (width * height > maxSheetPixels) {
        std::fprintf(stderr,
            "pemmo-snapshot: a sheet of %lld x %lld pixels is more than the %lld million a sheet may have; "
            "ask for a smaller --size or fewer --styles\n",
            static_cast<long long>(width), static_cast<long long>(height), static_cast<long long>(maxSheetPixels / (1024 * 1024)));
        return std::nullopt;
    }
    QImage sheet(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
    if (sheet.isNull()) {
        std::fprintf(stderr, "pemmo-snapshot: no memory for a sheet of %lld x %lld pixels\n", static_cast<long long>(width),
            static_cast<long long>(height));
        return std::nullopt;
    }
    const QRgb backdrop = backdropNamed(options.backdrop.empty() ? std::string("grey") : options.backdrop).value_or(0);
    sheet.fill(QColor::fromRgba(qAlpha(backdrop) == 0 ? 0xFF555A63 : backdrop));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPixelSize(13);
    painter.setFont(font);
    // Labels in the ink that reads on the backdrop.
    painter.setPen(qGray(backdrop) > 128 && qAlpha(backdrop) > 0 ? Qt::black : Qt::white);
    for (std::size_t p = 0; p < poses.size(); ++p)
        painter.drawText(label + static_cast<int>(p) * cell + 6, 16, QString::fromStdString(poses[p]));
    for (std::size_t row = 0; row < styles.size(); ++row) {
        const int y = header + static_cast<int>(row) * cell;
        const std::string_view id = styleId(styles[row]);
        painter.drawText(6, y + cell / 2, QString::fromUtf8(id.data(), static_cast<int>(id.size())));
        const EyeConfig config = EyeConfig {}.withStyle(styles[row]);
        const Framing framing = frameFor(config, options, poses, cell);
        EyeDrive drive;
        for (std::size_t p = 0; p < poses.size(); ++p) {
            pose(drive, options, poses[p]);
            painter.drawImage(label + static_cast<int>(p) * cell, y, paintAt(config, drive, cell, framing.side, framing.topLeft));
        }
    }
    painter.end();
    return sheet;
}

int run(const Options& options)
{
    const auto& names = desk_snapshot::poseNames;
    if (std::find(names.begin(), names.end(), options.pose) == names.end()) {
        std::fprintf(stderr, "pemmo-snapshot: no pose \"%s\"\n", options.pose.c_str());
        return 2;
    }
    if (!options.sheet.empty()) {
        const std::optional<std::vector<EyeStyle>> styles = sheetStyles(options);
        if (!styles)
            return 2;
        for (const EyeStyle style : *styles) {
            if (!picturesLoaded(EyeConfig {}.withStyle(style)))
                return 1;
        }
        const std::optional<QImage> sheet = contactSheet(options, *styles);
        if (!sheet)
            return 2;
        return write(*sheet, QString::fromStdString(options.sheet)) ? 0 : 1;
    }
    if (!options.allDir.empty()) {
        if (const std::optional<std::string> problem = folderProblem(options.allDir)) {
            std::fprintf(stderr, "pemmo-snapshot: %s\n", problem->c_str());
            return 1;
        }
        // Every look can be drawn before the folder is made or any file written.
        for (int i = 0; i < eyeStyleCount; ++i) {
            if (!picturesLoaded(EyeConfig {}.withStyle(static_cast<EyeStyle>(i))))
                return 1;
        }
        if (const std::optional<std::string> problem = makeFolder(options.allDir)) {
            std::fprintf(stderr, "pemmo-snapshot: %s\n", problem->c_str());
            return 1;
        }
        const QDir dir(QString::fromStdString(options.allDir));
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
    if (!picturesLoaded(EyeConfig {}.withStyle(*style)))
        return 1;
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
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        pemmo::help();
        return 0;
    }
    if (args.contains(QLatin1String("--version"))) {
        std::printf("pemmo-snapshot %s\n", PEMMO_VERSION);
        return 0;
    }
    const pemmo::Result<pemmo::Options> options = pemmo::parse(args);
    if (!options) {
        pemmo::usage(options.failure().message);
        return 2;
    }
    // The tool says in its own words what it cannot draw and why: the pet's debugging lines
    // (a picture it could not load, one line each) would only come before that one line.
    // QT_LOGGING_RULES still turns them on.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    int noArgs = 1;
    QGuiApplication app(noArgs, argv);
    return pemmo::run(*options);
}
