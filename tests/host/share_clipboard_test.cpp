/*
 * Exercises the clipboard handler end to end: requests travel through a pair of linked messengers
 * as method calls, and both the reply and the application's clipboard are checked. The fixture
 * keeps a clip folder and a save path under one temporary root, and puts a known text on the
 * clipboard before each test, so a refused copy can be shown to leave it alone.
 */
#include "host/share_clipboard.h"

#include "tests/support/event_loop.h"
#include "tests/support/tiny_gif.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

class ShareClipboardTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir().mkpath(folder));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    QString inFolder(const QString& name) const { return QDir(folder).filePath(name); }

    // The ASSERT macros return from the function they stand in, so a failure here marks the test
    // as failed but leaves only this helper.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Sends one request from the engine side and runs events until the host side answers. Without
    // a reply in two seconds the test fails, and the caller still gets an error with the code
    // timeout to compare.
    MethodReply call(const std::string& method, const Value& arguments)
    {
        LinkedMessengers link;
        MethodChannel(hostChannel::clipboard, link.host())
            .setMethodCallHandler([this](const MethodCall& c, const MethodResponder& r) { clipboard.answer(c, r); });
        std::optional<MethodReply> reply;
        MethodChannel(hostChannel::clipboard, link.engine()).invokeMethod(method, arguments, [&](const MethodReply& r) {
            reply = r;
        });
        EXPECT_TRUE(test::waitUntil([&] { return reply.has_value(); }, 2000));
        return reply.value_or(MethodReply::error("timeout"));
    }

    // Members are built in the order they are declared, so the root must stay ahead of the paths
    // derived from it, and the folder ahead of the handler that is given it.
    QTemporaryDir m_root;
    const QString folder = m_root.filePath("gifs");
    const QString saved = m_root.filePath("Pictures/pip.gif");
    ShareClipboard clipboard { folder, 1024 };
};

TEST_F(ShareClipboardTest, ATextGoesOnTheClipboardAndNothingElseDoes)
{
    EXPECT_EQ(call("copyText", ClipboardText { "Meet Pip" }.toMap()), MethodReply::success({}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Meet Pip");

    // No arguments, an empty text and a number in place of the text are refused alike.
    for (const Value& nothing : { Value(), Value(ValueMap { { "text", "" } }), Value(ValueMap { { "text", 3 } }) }) {
        const MethodReply reply = call("copyText", nothing);
        EXPECT_FALSE(reply.isSuccess());
        EXPECT_EQ(reply.code, "clipboard");
    }
    EXPECT_EQ(call("paste", {}), MethodReply::notImplemented());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Meet Pip");
}

TEST_F(ShareClipboardTest, AClipGoesOnAsTheSavedFileTheGifAndItsFirstFrame)
{
    const QByteArray gif = test::tinyGif();
    write(inFolder("shared.gif"), gif);
    EXPECT_EQ(call("copyGif", ClipboardGif { inFolder("shared.gif").toStdString(), saved.toStdString() }.toMap()),
        MethodReply::success({}));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The URL names the save path, although this test writes no file there; the GIF bytes come
    // from the clip in the folder.
    EXPECT_EQ(data->urls(), QList<QUrl> { QUrl::fromLocalFile(saved) });
    EXPECT_EQ(data->data("image/gif"), gif);
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(8, 8));
}

TEST_F(ShareClipboardTest, OnlyAGifOfTheClipFolderIsRead)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QByteArray gif = test::tinyGif();
    write(outside.filePath("elsewhere.gif"), gif);
    // The link lies inside the folder but leads out of it, so comparing path names alone would not
    // catch it.
    ASSERT_TRUE(QFile::link(outside.filePath("elsewhere.gif"), inFolder("link.gif")));
    write(inFolder("notes.gif"), "not a picture at all");
    write(inFolder("broken.gif"), "GIF89a and then nothing");
    // The 1024 added bytes put the file over the handler's limit of 1024, however short the GIF
    // itself is.
    write(inFolder("large.gif"), gif + QByteArray(1024, '\0'));
    write(inFolder("fine.gif"), gif);

    struct Case {
        QString clip;
        QString saved;
    };
    // The last row pairs a good clip with a relative save path, so that path alone causes the
    // refusal.
    const Case cases[] = {
        { outside.filePath("elsewhere.gif"), saved },
        { folder + "/../" + QDir(outside.path()).dirName() + "/elsewhere.gif", saved },
        { inFolder("link.gif"), saved },
        { inFolder("notes.gif"), saved },
        { inFolder("broken.gif"), saved },
        { inFolder("large.gif"), saved },
        { inFolder("missing.gif"), saved },
        { inFolder("fine.gif"), "pip.gif" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip.toStdString() + " saved as " + c.saved.toStdString());
        const MethodReply reply = call("copyGif", ClipboardGif { c.clip.toStdString(), c.saved.toStdString() }.toMap());
        EXPECT_FALSE(reply.isSuccess());
        EXPECT_EQ(reply.code, "clipboard");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    }
    EXPECT_FALSE(call("copyGif", ValueMap { { "clip", inFolder("fine.gif").toStdString() } }).isSuccess());
}

}
}
