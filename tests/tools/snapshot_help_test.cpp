#include "pet/style/eye_style.h"
#include "tests/build_paths.h"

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

    const qsizetype listStart = help.indexOf(QStringLiteral("\nStyles:\n"));
    ASSERT_GE(listStart, 0) << help.toStdString();
    std::map<std::string, std::string> listed;
    static const QRegularExpression row(QStringLiteral("^  (\\S+) +(.+)$"));
    for (const QString& line : help.mid(listStart + 9).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = row.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        listed[match.captured(1).toStdString()] = match.captured(2).toStdString();
    }

    std::map<std::string, std::string> catalogue;
    for (int i = 0; i < eyeStyleCount; ++i) {
        const auto style = static_cast<EyeStyle>(i);
        catalogue[std::string(styleId(style))] = std::string(styleLabel(style));
    }
    EXPECT_EQ(listed, catalogue);
}

// --wear puts a prop on the pet in the picture; a name that is no worn prop is refused.
TEST(SnapshotWear, DrawsThePropAndRefusesWhatIsNoProp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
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
    EXPECT_EQ(crownAt("1"), crowned);
    const QImage halfOn = crownAt("0.5");
    ASSERT_EQ(halfOn.size(), bare.size());
    EXPECT_NE(halfOn, bare);
    EXPECT_NE(halfOn, crowned);
    for (const char* amount : { "-0.1", "1.5", "nan", "x" })
        EXPECT_EQ(snap({ QStringLiteral("--wear"), QStringLiteral("crown"), QStringLiteral("--amount"),
                           QString::fromUtf8(amount) },
                      QStringLiteral("refused.png")),
            2)
            << amount;
    EXPECT_EQ(snap({ QStringLiteral("--amount"), QStringLiteral("0.5") }, QStringLiteral("refused.png")), 2);
}

}
}
