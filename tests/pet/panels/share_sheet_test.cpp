/*
 * Checks the sheet that shares a pet's clips, an invitation or a link to Pemmo, with SheetRig
 * standing in for everything outside it. Clip requests and clipboard copies wait in the rig until
 * the test answers them, oldest first, through answer and answerCopy, so the states in between can
 * be checked. The list of clips, the save path and the invitation are given at once. A GIF goes
 * from request to saved file to clipboard, and its share is counted in the preferences store only
 * when the clipboard has accepted it. The sources point back into the rig, so it must outlive its
 * sheets.
 */
#include "pet/panels/share_sheet.h"

#include "pet/mind/pet_names.h"
#include "pet/panels/moments.h"
#include "pet/services/cloud/cloud_sentences.h"
#include "pet/style/eye_style.h"
#include "tests/support/event_loop.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_engine_prefs.h"
#include "tests/support/tiny_gif.h"
#include "toolkit/prefs_store.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>

namespace pemmo {
namespace {

using test::tinyGif;

// The sheet's sources with clips made on request, answered when the test says.
struct SheetRig {
    test::TempEnginePrefs prefs;
    QTemporaryDir saveDir;
    // Eleven clips: eight fill the first row and three are left behind the "More…" chip.
    std::vector<Clip> offered { moments::clips.begin(), moments::clips.begin() + 11 };
    struct Request {
        EyeGesture gesture;
        ShareSheetSources::ClipDone done;
    };
    std::deque<Request> requests;
    // Empty means the save dialog was cancelled.
    std::optional<QString> savePath;
    int saveAsks = 0;
    std::vector<QString> suggestedNames;
    // Runs when the sheet asks where to save, with the parent it gives the dialog.
    std::function<void(QWidget*)> onSaveAsk;
    // Empty means no invitation could be had; the sheet treats an empty text the same way.
    std::optional<std::string> inviteAnswer;
    // What the sheet put on the clipboard, as {text} or {GIF bytes, saved path}, and the
    // answers it waits for.
    struct Copy {
        QString text;
        QByteArray gif;
        QString savedPath;
    };
    std::vector<Copy> copies;
    // Answers leave this queue as they are given, while copies keeps its entries, so an index into
    // copies counts from the start or from the last clear.
    std::deque<std::function<void(bool)>> copyAnswers;

    ShareSheetSources sources(bool signedIn = false)
    {
        ShareSheetSources s;
        s.makeClip = [this](const EyeConfig&, EyeGesture gesture, ShareSheetSources::ClipDone done) {
            requests.push_back({ gesture, std::move(done) });
        };
        s.chooseClips = [this](const EyeConfig&, std::function<void(std::vector<Clip>)> done) { done(offered); };
        // The path is read at the moment of asking, so a test can cancel, fail and succeed in turn
        // on one sheet by changing savePath between shares.
        s.savePath = [this](QWidget* parent, const QString& suggested) {
            ++saveAsks;
            suggestedNames.push_back(suggested);
            if (onSaveAsk)
                onSaveAsk(parent);
            return savePath;
        };
        s.copyText = [this](const std::string& text, std::function<void(bool)> done) {
            copies.push_back({ QString::fromStdString(text), {}, {} });
            copyAnswers.push_back(std::move(done));
        };
        s.copyGif = [this](const QByteArray& gif, const QString& savedPath, std::function<void(bool)> done) {
            copies.push_back({ {}, gif, savedPath });
            copyAnswers.push_back(std::move(done));
        };
        s.inviteText = [this](std::function<void(std::optional<std::string>)> done) { done(inviteAnswer); };
        s.signedIn = signedIn;
        s.productLink = "https://pemmo.test/";
        // With no time to show the saved note the tests need not wait it out, yet finished still
        // comes on a later turn of the event loop and not inside the clipboard's answer.
        s.savedNoteMs = 0;
        return s;
    }

    // Answers the oldest request.
    void answer(Result<QByteArray> gif)
    {
        // The request is taken off the queue before its callback runs, so a new request made by
        // that callback cannot be mistaken for this one. There must be a request waiting: front on
        // an empty deque is undefined.
        Request request = std::move(requests.front());
        requests.pop_front();
        request.done(std::move(gif));
    }

    // The clipboard answers the oldest copy.
    void answerCopy(bool onClipboard)
    {
        // As with answer, a copy must be waiting, and it leaves the queue before its callback can
        // start another.
        std::function<void(bool)> done = std::move(copyAnswers.front());
        copyAnswers.pop_front();
        done(onClipboard);
    }

    std::unique_ptr<ShareSheet> open(bool signedIn = false, QString productLink = QStringLiteral("https://pemmo.test/"))
    {
        ShareSheetSources given = sources(signedIn);
        // Replaces the link that sources filled in, so a test can open a sheet with none.
        given.productLink = std::move(productLink);
        auto sheet = std::make_unique<ShareSheet>(EyeConfig {}, std::move(given));
        // The clips to offer may arrive after construction, and the chips and the first clip
        // request depend on them.
        test::waitUntil([&] { return sheet->clips().has_value(); }, 2000);
        return sheet;
    }
};

std::vector<std::string> labels(const std::vector<QPushButton*>& chips)
{
    std::vector<std::string> out;
    for (const QPushButton* chip : chips)
        out.push_back(chip->text().toStdString());
    return out;
}

TEST(ShareSheet, FirstOpenOffersTheFirstEightAndMakesTheFirstAtOnce)
{
    SheetRig rig;
    const auto sheet = rig.open();
    EXPECT_EQ(labels(sheet->rowChips()),
        (std::vector<std::string> { "Happy", "Love", "Laugh", "Wave", "Party", "Starry", "Sleepy", "Grumpy", "More…" }));
    // Nobody has chosen anything yet: opening the sheet is enough to request a clip, and sharing
    // stays off until it arrives.
    ASSERT_EQ(rig.requests.size(), 1u);
    EXPECT_EQ(rig.requests.front().gesture, EyeGesture::happy);
    EXPECT_TRUE(sheet->isBusy());
    EXPECT_FALSE(sheet->shareGifButton()->isEnabled());
    rig.answer(tinyGif());
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_TRUE(sheet->shareGifButton()->isEnabled());
    EXPECT_TRUE(sheet->rowChips().front()->isChecked());
}

TEST(ShareSheet, SharedClipsKeepTheirPlacesAndTheMostSharedIsMadeFirst)
{
    SheetRig rig;
    // Counted before the sheet opens, since the counts decide which clip it makes first. Wave has
    // 2 and laugh 1, so wave is made, yet it stays the fourth chip.
    ShareSheet::countShare(&rig.prefs.store(), EyeGesture::wave);
    ShareSheet::countShare(&rig.prefs.store(), EyeGesture::wave);
    ShareSheet::countShare(&rig.prefs.store(), EyeGesture::laugh);
    const auto sheet = rig.open();
    EXPECT_EQ(labels(sheet->rowChips()),
        (std::vector<std::string> { "Happy", "Love", "Laugh", "Wave", "Party", "Starry", "Sleepy", "Grumpy", "More…" }));
    EXPECT_EQ(rig.requests.front().gesture, EyeGesture::wave);
    rig.answer(tinyGif());
    EXPECT_TRUE(sheet->rowChips()[3]->isChecked());

    sheet->make(EyeGesture::sneeze); // "Sneeze", offered but off the first row
    // A clip outside the row has no chip of its own, so the last chip takes its name and the check
    // mark.
    const QPushButton* more = sheet->rowChips().back();
    EXPECT_EQ(more->text(), "Sneeze · More");
    EXPECT_TRUE(more->isChecked());
}

TEST(ShareSheet, OnlyTheLastChosenClipIsShown)
{
    SheetRig rig;
    const auto sheet = rig.open();
    sheet->make(EyeGesture::laugh);
    // Choosing again does not withdraw the first request, so happy and laugh are both waiting and
    // the late answer for happy has to be dropped.
    ASSERT_EQ(rig.requests.size(), 2u);
    rig.answer(tinyGif()); // the first clip, chosen before
    EXPECT_TRUE(sheet->isBusy());
    EXPECT_FALSE(sheet->gif());
    rig.answer(tinyGif());
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_EQ(sheet->current(), EyeGesture::laugh);
    EXPECT_TRUE(sheet->gif());
}

TEST(ShareSheet, AFailedClipSaysSoAndLeavesTheSheetUsable)
{
    SheetRig rig;
    const auto sheet = rig.open();
    rig.answer(tinyGif());
    sheet->make(EyeGesture::laugh);
    // The sheet already holds a finished clip here, so this also shows that a failure clears the
    // old one.
    rig.answer(Failure { "gif", "out of memory" });
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_FALSE(sheet->gif()) << "the earlier clip is not shared as this one";
    EXPECT_FALSE(sheet->shareGifButton()->isEnabled());
    EXPECT_FALSE(sheet->message().isEmpty());
    // Another clip can be chosen and shared.
    sheet->make(EyeGesture::wave);
    rig.answer(tinyGif());
    EXPECT_TRUE(sheet->shareGifButton()->isEnabled());
    EXPECT_TRUE(sheet->message().isEmpty());
}

TEST(ShareSheet, SharingAGifSavesItAndCountsItOnceTheClipboardHasIt)
{
    SheetRig rig;
    // Names are stored as JSON keyed by style id; this one belongs to the default style, the one
    // the rig's sheets are opened with.
    rig.prefs.store().put(std::string(PetNames::prefKey), "{\"" + std::string(styleId(EyeConfig {}.style)) + "\":\"Mister Pip\"}");
    PetNames::instance().load(&rig.prefs.store());
    const auto sheet = rig.open();
    rig.answer(tinyGif());
    QSignalSpy finished(sheet.get(), &ShareSheet::finished);

    // Cancelling the dialog shares nothing. The name it suggests is the pet's.
    sheet->shareGif();
    // PetNames is shared by the whole process, so the name is dropped as soon as the dialog has
    // used it and cannot reach other tests.
    PetNames::reset();
    EXPECT_EQ(rig.saveAsks, 1);
    EXPECT_EQ(rig.suggestedNames, std::vector<QString> { QStringLiteral("Mister Pip.gif") });
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(rig.copies.empty());

    // A place that cannot be written says so and counts nothing.
    rig.savePath = rig.saveDir.filePath("no/such/folder/pet.gif");
    // The folder does not exist, so writing fails, and the sheet stops before it touches the
    // clipboard.
    sheet->shareGif();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(sheet->message().isEmpty());
    EXPECT_TRUE(rig.copies.empty());

    rig.savePath = rig.saveDir.filePath("pet.gif");
    sheet->shareGif();
    QFile saved(*rig.savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file is complete before the clipboard has answered, which is why a refusal below can
    // still say that the GIF is saved.
    EXPECT_EQ(saved.readAll(), *sheet->gif());
    ASSERT_EQ(rig.copies.size(), 1u);
    EXPECT_EQ(rig.copies[0].gif, *sheet->gif());
    EXPECT_EQ(rig.copies[0].savedPath, *rig.savePath);
    // Nothing counts until the clipboard has it, and no second share starts meanwhile.
    EXPECT_TRUE(sheet->isSharing());
    EXPECT_FALSE(sheet->shareGifButton()->isEnabled());
    // Both calls must do nothing while a copy is waiting, or there would be a second entry in
    // copies.
    sheet->shareGif();
    sheet->shareProduct();
    EXPECT_EQ(rig.copies.size(), 1u);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(ShareSheet::shareCounts(&rig.prefs.store()).empty());

    // A clipboard that refused it is no share: the sheet says so and stays.
    rig.answerCopy(false);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(sheet->message(), "The GIF is saved, but it could not go on the clipboard. Try again.");
    EXPECT_TRUE(ShareSheet::shareCounts(&rig.prefs.store()).empty());
    EXPECT_TRUE(sheet->shareGifButton()->isEnabled());

    sheet->shareGif();
    ASSERT_EQ(rig.copies.size(), 2u);
    rig.answerCopy(true);
    // One share, though the GIF was saved twice: the attempt the clipboard refused left no count.
    EXPECT_EQ(ShareSheet::shareCounts(&rig.prefs.store()), (std::map<std::string, int> { { "happy", 1 } }));
    // Done, the sheet says where the GIF went, then closes.
    EXPECT_EQ(sheet->message(), QStringLiteral("Saved as %1 and copied, to paste where you like.")
                                    .arg(QString::fromStdString(cloudtext::shownPath(rig.savePath->toStdString()))));
    // Sharing stays off while the note is up, so the same GIF cannot be counted again before the
    // sheet closes.
    EXPECT_FALSE(sheet->shareGifButton()->isEnabled());
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; }));
}

TEST(ShareSheet, ItsLightTextStaysOffTheSaveDialog)
{
    SheetRig rig;
    const auto sheet = rig.open();
    rig.answer(tinyGif());
    // Style sheet colours reach a widget's palette only when it is polished, and this sheet is
    // never shown.
    sheet->ensurePolished();
    const QColor plainText = QLabel().palette().color(QPalette::WindowText);
    // Makes sure the sheet's own labels really differ from a plain one; otherwise the check on the
    // dialog would pass without proving anything.
    ASSERT_NE(sheet->findChild<QLabel*>()->palette().color(QPalette::WindowText), plainText);

    std::vector<QString> unreadable;
    rig.onSaveAsk = [&](QWidget* parent) {
        // Built on the parent the sheet hands over, because a Qt style sheet is inherited through
        // the parent.
        QFileDialog dialog(parent);
        // A native dialog has no QLabel children to look at.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.ensurePolished();
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (label->palette().color(QPalette::WindowText) != plainText)
                unreadable.push_back(label->text());
    };
    sheet->shareGif();
    EXPECT_EQ(rig.saveAsks, 1);
    // The text after << is evaluated only when the check fails, so front is not called on an empty
    // list.
    EXPECT_TRUE(unreadable.empty()) << unreadable.front().toStdString();
}

TEST(ShareSheet, SharingThePetOrAnInvitationCopiesItsText)
{
    SheetRig rig;
    {
        const auto sheet = rig.open(false);
        EXPECT_EQ(labels(sheet->actionChips()), (std::vector<std::string> { "Share Pemmo" }));
        QSignalSpy finished(sheet.get(), &ShareSheet::finished);
        sheet->shareProduct();
        ASSERT_EQ(rig.copies.size(), 1u);
        EXPECT_EQ(rig.copies[0].text, "Meet Marmalade, my pet on Pemmo: https://pemmo.test/");
        rig.answerCopy(false);
        EXPECT_EQ(finished.count(), 0);
        EXPECT_EQ(sheet->message(), "Could not put it on the clipboard. Try again.");
        sheet->shareProduct();
        rig.answerCopy(true);
        // No waiting here: for a text, finished comes inside the clipboard's answer, while a GIF
        // first shows where it was saved.
        EXPECT_EQ(finished.count(), 1);
    }
    // Emptied so that copies[0] below is the second sheet's.
    rig.copies.clear();
    {
        const auto sheet = rig.open(true);
        EXPECT_EQ(labels(sheet->actionChips()), (std::vector<std::string> { "Invite a friend", "Share Pemmo" }));
        QSignalSpy finished(sheet.get(), &ShareSheet::finished);
        // No answer and an empty text both count as failure, and neither may reach the clipboard.
        for (const std::optional<std::string>& failed : { std::optional<std::string>(), std::optional<std::string>("") }) {
            rig.inviteAnswer = failed;
            sheet->invite();
            EXPECT_EQ(finished.count(), 0);
            EXPECT_EQ(sheet->message(), "Could not make a link. Try again online.");
        }
        EXPECT_TRUE(rig.copies.empty());
        rig.inviteAnswer = "Be my friend: https://pemmo.test/i/abc";
        sheet->invite();
        ASSERT_EQ(rig.copies.size(), 1u);
        EXPECT_EQ(rig.copies[0].text, "Be my friend: https://pemmo.test/i/abc");
        rig.answerCopy(true);
        EXPECT_EQ(finished.count(), 1);
    }
}

TEST(ShareSheet, ShareCountsReadOnlyWholeCounts)
{
    test::TempEnginePrefs prefs;
    PrefsStore& store = prefs.store();
    EXPECT_TRUE(ShareSheet::shareCounts(&store).empty());
    (void)store.put("gifShares", PrefValue(std::string("not json")));
    EXPECT_TRUE(ShareSheet::shareCounts(&store).empty());
    // Text that cannot be read does not block counting: it is replaced, and nod starts at 1.
    ShareSheet::countShare(&store, EyeGesture::nod);
    EXPECT_EQ(ShareSheet::shareCounts(&store), (std::map<std::string, int> { { "nod", 1 } }));
    (void)store.put("gifShares", PrefValue(std::string(R"({"wave":3,"laugh":"x","nod":-2,"party":1e300})")));
    // Only wave is a usable count: "x" is no number, -2 is negative and 1e300 is far beyond an
    // int. The bad entries are dropped one by one without losing the good one.
    EXPECT_EQ(ShareSheet::shareCounts(&store), (std::map<std::string, int> { { "wave", 3 } }));
    EXPECT_TRUE(ShareSheet::shareCounts(nullptr).empty());
}


// No public page is set: the chip says so instead of copying a link that leads nowhere.
TEST(ShareSheet, WithoutAPublicPageSharingPemmoSaysThereIsNoLinkYet)
{
    SheetRig rig;
    const auto sheet = rig.open(false, QString());
    QSignalSpy finished(sheet.get(), &ShareSheet::finished);
    sheet->shareProduct();
    // The link is looked at before anything is copied, and the sheet stays open with its message
    // so that a GIF can still be shared.
    EXPECT_TRUE(rig.copies.empty());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(sheet->message(), "Pemmo has no public page yet, so there is no link to share. Share a GIF instead.");
}

// The save dialog opens in the pictures folder, or at home where there is none, never in
// whatever folder the program was started from.
TEST(ShareSheet, TheSaveDialogOpensInThePicturesFolderElseAtHome)
{
    // Declared before the variables that point into it, so they are restored before the folder is
    // removed.
    const QTemporaryDir home;
    const test::ScopedEnv ownHome("HOME", home.path().toUtf8());
    // Qt reads the user's own folder names from the configuration directory, so it is moved as
    // well; otherwise the result would depend on the machine.
    const test::ScopedEnv config("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    const test::ScopedEnv pictures("XDG_PICTURES_DIR", QByteArray());
    EXPECT_EQ(clipSaveFolder(), home.path());
    ASSERT_TRUE(QDir(home.path()).mkpath("Pictures"));
    // The folder appeared after the first call, so this also shows that the answer is worked out
    // anew each time.
    EXPECT_EQ(clipSaveFolder(), home.filePath("Pictures"));
}
}
}
