#include "pet/style/eye_style.h"
#include "tests/build_paths.h"

#include <QProcess>
#include <QRegularExpression>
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

}
}
