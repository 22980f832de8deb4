/*
 * Runs the snapshot program as a separate process and judges it by its exit code, its output and
 * the pictures it writes. The help is compared with the style catalogue compiled into the test,
 * the worn prop by comparing whole images, and failures by the code and, for folders and picture
 * files, the words on standard error. These tests expect 2 for arguments the program does not
 * accept and 1 for a folder or picture it cannot use.
 */
#include "pet/style/eye_style.h"
#include "pet/style/eye_style_specs.h"
#include "tests/build_paths.h"
#include "tests/support/scoped_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace pemmo {
namespace {

// The help lists every style the program accepts, each with the label menus show.
TEST(SnapshotHelp, ListsEveryStyleIdWithItsLabel)
{
    QProcess snapshot;
    snapshot.start(QStringLiteral(PEMMO_SNAPSHOT), { QStringLiteral("--help") });
    ASSERT_TRUE(snapshot.waitForFinished(30000));
    EXPECT_EQ(snapshot.exitCode(), 0);
    const QString help = QString::fromUtf8(snapshot.readAllStandardOutput());

    // The heading with its newlines is 9 characters, hence the 9 skipped below. Everything after
    // it must be a style row, so a further section after the list would fail the match.
    const qsizetype listStart = help.indexOf(QStringLiteral("\nStyles:\n"));
    ASSERT_GE(listStart, 0) << help.toStdString();
    std::map<std::string, std::string> listed;
    // Two spaces, an id without blanks, padding, then the label, which may hold blanks.
    static const QRegularExpression row(QStringLiteral("^  (\\S+) +(.+)$"));
    for (const QString& line : help.mid(listStart + 9).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = row.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        listed[match.captured(1).toStdString()] = match.captured(2).toStdString();
    }

    std::map<std::string, std::string> catalogue;
    // Counts on the styles being numbered from 0 without gaps up to eyeStyleCount.
    for (int i = 0; i < eyeStyleCount; ++i) {
        const auto style = static_cast<EyeStyle>(i);
        catalogue[std::string(styleId(style))] = std::string(styleLabel(style));
    }
    // Comparing maps finds a missing, extra or mislabelled style, while the order of the rows does
    // not matter.
    EXPECT_EQ(listed, catalogue);
}

// --wear puts a prop on the pet in the picture; a name that is no worn prop is refused.
TEST(SnapshotWear, DrawsThePropAndRefusesWhatIsNoProp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Draws one picture into the temporary folder with the extra arguments appended and hands back
    // the exit code, so callers can expect success or refusal.
    const auto snap = [&](const QStringList& wear, const QString& out) {
        QProcess snapshot;
        snapshot.start(QStringLiteral(PEMMO_SNAPSHOT),
            QStringList { QStringLiteral("--style"), QStringLiteral("minimal"), QStringLiteral("--size"),
                QStringLiteral("120"), QStringLiteral("--out"), dir.filePath(out) }
                + wear);
        EXPECT_TRUE(snapshot.waitForFinished(30000));
        return snapshot.exitCode();
    };
    ASSERT_EQ(snap({}, QStringLiteral("bare.png")), 0);
    ASSERT_EQ(snap({ QStringLiteral("--wear"), QStringLiteral("crown") }, QStringLiteral("crowned.png")), 0);
    const QImage bare(dir.filePath(QStringLiteral("bare.png")));
    const QImage crowned(dir.filePath(QStringLiteral("crowned.png")));
    // Images of unequal size would differ without any crown, so the sizes are settled first.
    ASSERT_EQ(bare.size(), crowned.size());
    EXPECT_NE(bare, crowned);
    for (const char* name : { "none", "hat", "" })
        EXPECT_EQ(snap({ QStringLiteral("--wear"), QString::fromUtf8(name) }, QStringLiteral("refused.png")), 2) << name;

    // Part of the way on, the crown is drawn, though not as when it is on.
    const auto crownAt = [&](const char* amount) {
        const QString out = QStringLiteral("crown-%1.png").arg(QString::fromUtf8(amount));
        EXPECT_EQ(snap({ QStringLiteral("--wear"), QStringLiteral("crown"), QStringLiteral("--amount"),
                          QString::fromUtf8(amount) },
                      out),
            0)
            << amount;
        return QImage(dir.filePath(out));
    };
    // A full amount gives the same picture as leaving --amount out.
    EXPECT_EQ(crownAt("1"), crowned);
    const QImage halfOn = crownAt("0.5");
    ASSERT_EQ(halfOn.size(), bare.size());
    EXPECT_NE(halfOn, bare);
    EXPECT_NE(halfOn, crowned);
    // -0.1 and 1.5 fall outside 0 to 1. "nan" can parse as a number, yet every ordering comparison
    // with it is false, so a range check has to be written to catch it.
    for (const char* amount : { "-0.1", "1.5", "nan", "x" })
        EXPECT_EQ(snap({ QStringLiteral("--wear"), QStringLiteral("crown"), QStringLiteral("--amount"),
                           QString::fromUtf8(amount) },
                      QStringLiteral("refused.png")),
            2)
            << amount;
    // An amount with no prop to apply it to is refused too, though 0.5 is itself in range.
    EXPECT_EQ(snap({ QStringLiteral("--amount"), QStringLiteral("0.5") }, QStringLiteral("refused.png")), 2);
}
// --all makes its folder but no folder above it, and no look is written half drawn: a
// style whose pictures cannot be read stops the program with a failure before any file.
TEST(SnapshotAll, RefusesAMissingParentAndMissingPictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("empty")));
    QFile file(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    std::string painted;
    // Picks the first style whose spec has a texture; the cases below need one that depends on
    // picture files.
    for (int i = 0; i < eyeStyleCount && painted.empty(); ++i) {
        const EyeStyleSpec& spec = styleSpec(static_cast<EyeStyle>(i));
        if (spec.texture != nullptr)
            painted = std::string(styleId(static_cast<EyeStyle>(i)));
    }
    ASSERT_FALSE(painted.empty()) << "no style is drawn from pictures";

    struct Case {
        const char* what;
        QStringList arguments;
        QByteArray assets; // PEMMO_ASSETS, or null for the build tree's
        int exitCode;
        // The start of standard error. The cases about a single picture stop before its name,
        // which the test does not spell out.
        QString said;
    };
    const QString typo = dir.filePath(QStringLiteral("typo/looks"));
    const QString made = dir.filePath(QStringLiteral("looks"));
    // This folder is not created, while "empty" exists without files, so the two reach different
    // failures.
    const QByteArray noFolder = dir.filePath(QStringLiteral("no-assets")).toUtf8();
    const QByteArray empty = dir.filePath(QStringLiteral("empty")).toUtf8();
    const QString style = QString::fromStdString(painted);
    const Case cases[] = {
        { "a missing parent", { "--all", typo }, {}, 1,
            "pemmo-snapshot: cannot make the folder " + typo + ": the folder " + dir.filePath("typo") + " does not exist\n" },
        { "a file in the folder's place", { "--all", dir.filePath("file") }, {}, 1,
            "pemmo-snapshot: cannot use " + dir.filePath("file") + " as the folder: it is a file, not a folder\n" },
        { "no picture folder", { "--all", made }, noFolder, 1,
            "pemmo-snapshot: cannot draw \"" + style + "\": its pictures are looked for in " + QString::fromUtf8(noFolder)
                + " ($PEMMO_ASSETS), which is not a folder\n" },
        { "no pictures in it", { "--style", style, "--out", dir.filePath("one.png") }, empty, 1,
            "pemmo-snapshot: cannot draw \"" + style + "\": its picture " },
        { "no pictures for the sheet", { "--sheet", dir.filePath("sheet.png"), "--styles", style }, empty, 1,
            "pemmo-snapshot: cannot draw \"" + style + "\": its picture " },
    };
    // Qt's own word about a missing runtime folder is no line of the program's.
    const QTemporaryDir runtime;
    const test::ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    for (const Case& c : cases) {
        // Set before the start, because the child takes its environment from this process at
        // launch. It ends with each round, so the full run further down is not affected.
        const test::ScopedEnv assets("PEMMO_ASSETS", c.assets);
        QProcess snapshot;
        snapshot.start(QStringLiteral(PEMMO_SNAPSHOT), c.arguments + QStringList { "--size", "32" });
        ASSERT_TRUE(snapshot.waitForFinished(60000)) << c.what;
        EXPECT_EQ(snapshot.exitCode(), c.exitCode) << c.what;
        const QString said = QString::fromUtf8(snapshot.readAllStandardError());
        EXPECT_TRUE(said.startsWith(c.said)) << c.what << ": " << said.toStdString();
        // One newline means one message: a second complaint, from the program or a library, would
        // fail here.
        EXPECT_EQ(said.count(QLatin1Char('\n')), 1) << c.what << ", said once, alone: " << said.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("typo")));
    // Also shows that the full run below has to make the folder itself.
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("one.png")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("sheet.png")));

    // With its parent there, the folder is made and holds every look.
    QProcess snapshot;
    snapshot.start(QStringLiteral(PEMMO_SNAPSHOT), { "--all", made, "--size", "32" });
    ASSERT_TRUE(snapshot.waitForFinished(120000));
    EXPECT_EQ(snapshot.exitCode(), 0) << snapshot.readAllStandardError().toStdString();
    // One picture per style; fewer files would mean a style was skipped or two wrote to one name.
    EXPECT_EQ(QDir(made).entryList({ "*.png" }, QDir::Files).size(), eyeStyleCount);
    EXPECT_FALSE(QImage(made + "/" + style + ".png").isNull());
}

}
}
