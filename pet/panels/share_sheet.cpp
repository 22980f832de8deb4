/*
 * Lets the user pick a clip of the pet, has it made as a GIF, and shares that GIF or a line of
 * text through the clipboard. The constructor builds the widgets and defers prepare, whose answer
 * goes to shown; that fills the chip row and calls make for the first clip. Work outside the sheet
 * goes through the callbacks in ShareSheetSources, whose answers may come after the sheet is gone,
 * so they hold it by QPointer. Methods change the members and then call refresh, which brings the
 * widgets into line. A share holds m_sharing until settle ends it, and counted GIF shares shape
 * the row the next time the sheet opens.
 */
#include "pet/panels/share_sheet.h"

#include "pet/cloud/social.h"
#include "pet/host_link/native_bridge.h"
#include "pet/panels/clip_chooser.h"
#include "pet/panels/clip_maker.h"
#include "pet/panels/gif_preview.h"
#include "pet/services/cloud/cloud_requests.h"
#include "pet/services/cloud/cloud_sentences.h"
#include "pet/services/service_addresses.h"
#include "pet/services/service_settings.h"
#include "pet/ui/labels.h"
#include "pet/ui/pet_title.h"
#include "pet/ui/wrap_layout.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/enum_names.h"
#include "toolkit/json_read.h"
#include "toolkit/post_later.h"
#include "toolkit/prefs_store.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace pemmo {

namespace {

constexpr const char* from = "floaty";
// For notices that hide by themselves. The note about a failed save passes no time to say and
// stays until another replaces it.
constexpr int noteMs = 4000;

// Text colours hold for the sheets' own labels only: a dialog opened over a sheet (the
// save dialog) inherits its style sheet and keeps its own light background.
const char* const sheetStyle = R"(
    QWidget#shareSheet, QDialog#moreSheet { background: #161b24; }
    QWidget#shareSheet > QLabel, QDialog#moreSheet > QLabel { color: #e8eaf0; }
    QWidget#shareSheet > QLabel#note, QDialog#moreSheet > QLabel#note { color: #9aa3b5; }
    QPushButton[chip="true"] {
        background: #262c38; color: #e8eaf0; border: 1px solid #3a4252;
        border-radius: 14px; padding: 6px 12px;
    }
    QPushButton[chip="true"]:checked { background: #8ab4f8; color: #0b1a33; border-color: #8ab4f8; }
    QPushButton#shareGif {
        background: #8ab4f8; color: #0b1a33; border: none; border-radius: 20px;
        padding: 10px; font-weight: bold;
    }
    QPushButton#shareGif:disabled { background: #2f3645; color: #6c7486; }
)";

// Where a shared GIF went, with the home folder as "~".
QString savedNote(const QString& path)
{
    return QStringLiteral("Saved as %1 and copied, to paste where you like.")
        .arg(QString::fromStdString(cloudtext::shownPath(path.toStdString())));
}

QPushButton* chip(const QString& text, bool checkable, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // The style sheet picks chips out by this property, through QPushButton[chip="true"], so a
    // button without it loses the chip look.
    button->setProperty("chip", true);
    button->setCheckable(checkable);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel* heading(const QString& text, int pixels, QWidget* parent)
{
    return panelLabel(text, pixels, true, parent);
}

}

QString clipSaveFolder()
{
    // Qt names the pictures folder whether or not it is there; a dialog asked to open a
    // missing folder opens the current one, which may be anywhere.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

ShareSheetSources ShareSheetSources::standard(QObject& owner, bool signedIn, Social* social)
{
    // Both helpers are children of the owner and the callbacks below hold them as plain pointers,
    // so the owner has to outlive every use of the returned sources.
    auto* maker = new ClipMaker(GifCache(GifCache::defaultFolder()), {}, &owner);
    auto* chooser = new ClipChooser(&owner);
    ShareSheetSources sources;
    sources.makeClip = [maker](const EyeConfig& config, EyeGesture gesture, ClipDone done) {
        maker->make(config, gesture, std::move(done));
    };
    sources.chooseClips = [chooser](const EyeConfig& config, std::function<void(std::vector<Clip>)> done) {
        chooser->choose(config, std::move(done));
    };
    sources.savePath = [](QWidget* parent, const QString& suggestedName) -> std::optional<QString> {
        QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save the GIF"),
            QDir(clipSaveFolder()).filePath(suggestedName), QStringLiteral("GIF pictures (*.gif)"));
        if (path.isEmpty())
            return std::nullopt;
        // "cat" becomes "cat.gif" and "cat.png" becomes "cat.png.gif", while "cat.GIF" is kept as
        // typed.
        if (!path.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive))
            path += QStringLiteral(".gif");
        return path;
    };
    sources.copyText = [](const std::string& text, std::function<void(bool)> done) {
        NativeBridge::copyText(text, std::move(done));
    };
    sources.copyGif = [](const QByteArray& gif, const QString& savedPath, std::function<void(bool)> done) {
        // The host reads the clip from the clip folder: it may be larger than a channel message.
        const GifCache cache(GifCache::defaultFolder());
        const std::optional<QString> clip = cache.storeShared(gif);
        if (!clip) {
            qWarning("Share: cannot hand the clip over in %s", qPrintable(cache.folder()));
            // The failure is handed to postLater and not called from here, so the caller does not
            // get its answer in the middle of its own call.
            postLater([done = std::move(done)] { done(false); });
            return;
        }
        NativeBridge::copyGif(ClipboardGif { clip->toStdString(), savedPath.toStdString() },
            [clip = *clip, done = std::move(done)](bool onClipboard) {
                // The handed-over copy goes once the host has answered, whether or not the
                // clipboard took it. Removing it right after the call could take it away before
                // the host has read it.
                QFile::remove(clip);
                done(onClipboard);
            });
    };
    // Without a Social the inviteText callback stays empty, and the sheet then leaves out its
    // invitation chip.
    if (social) {
        // The sheet may keep this callback longer than the Social lives; the QPointer turns null
        // then and the answer is "no invitation".
        sources.inviteText = [social = QPointer<Social>(social)](std::function<void(std::optional<std::string>)> done) {
            if (!social) {
                done(std::nullopt);
                return;
            }
            social->inviteMessage([done](Result<std::string> text) {
                // The reason for a failure goes to the log alone; the caller just learns that
                // there is no text.
                if (!text)
                    qInfo("Share: no invitation: %s", withoutQueries(failureText(text.failure())).c_str());
                done(text ? std::optional<std::string>(*text) : std::nullopt);
            });
        };
    }
    sources.signedIn = signedIn;
    sources.productLink = pemmo::productLink(ServiceSettings::standard()).toString();
    return sources;
}

ShareSheet::ShareSheet(EyeConfig config, ShareSheetSources sources, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
    , m_sources(std::move(sources))
{
    setObjectName("shareSheet");
    // A plain QWidget subclass does not paint a style sheet's background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(sheetStyle);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    m_title = heading(QStringLiteral("Share ") + QString::fromStdString(petName()), 19, this);
    column->addWidget(m_title);
    m_preview = new GifPreview(this);
    column->addWidget(m_preview, 0, Qt::AlignHCenter);

    m_chipArea = new QWidget(this);
    m_chips = new WrapLayout(m_chipArea);
    column->addWidget(m_chipArea);

    m_shareGif = new QPushButton(QStringLiteral("Share GIF"), this);
    m_shareGif->setObjectName("shareGif");
    m_shareGif->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(m_shareGif, &QPushButton::clicked, this, &ShareSheet::shareGif);
    column->addWidget(m_shareGif);

    m_actionArea = new QWidget(this);
    m_actions = new WrapLayout(m_actionArea);
    // An invitation needs both an account and a way to make the text. The product chip below is
    // there in either case, and shareProduct explains itself when there is no link.
    if (m_sources.signedIn && m_sources.inviteText) {
        QPushButton* inviteChip = chip(QStringLiteral("Invite a friend"), false, m_actionArea);
        inviteChip->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
        connect(inviteChip, &QPushButton::clicked, this, &ShareSheet::invite);
        m_actions->addWidget(inviteChip);
    }
    QPushButton* productChip = chip(QStringLiteral("Share Pemmo"), false, m_actionArea);
    productChip->setIcon(style()->standardIcon(QStyle::SP_DirLinkIcon));
    connect(productChip, &QPushButton::clicked, this, &ShareSheet::shareProduct);
    m_actions->addWidget(productChip);
    column->addWidget(m_actionArea);

    m_note = new QLabel(this);
    m_note->setObjectName("note");
    m_note->setWordWrap(true);
    m_note->hide();
    column->addWidget(m_note);
    column->addStretch(1);

    refresh();
    NativeBridge::stat("screen_view", ValueMap { { "screen_name", "share" } });
    // Deferred to the event loop so that the constructor returns before clips are asked for. With
    // the sheet as context, the call is dropped if the sheet is destroyed first.
    QTimer::singleShot(0, this, &ShareSheet::prepare);
}

ShareSheet::~ShareSheet() = default;

std::string ShareSheet::petName() const
{
    return shownPetName(m_config.style);
}

PrefsStore* ShareSheet::prefs() const
{
    return m_sources.prefs ? m_sources.prefs : EnginePrefs::store();
}

std::map<std::string, int> ShareSheet::shareCounts(const PrefsStore* prefs)
{
    std::map<std::string, int> counts;
    if (!prefs)
        return counts;
    const std::optional<std::string> text = prefs->getText(std::string(sharesKey));
    if (!text)
        return counts;
    const auto json = jsonread::parse(*text);
    if (!json || !json->is_object())
        return counts;
    for (const auto& [name, value] : json->items()) {
        const auto count = jsonread::intOf(value);
        // The range is checked before the cast, so a number too large for int is left out and not
        // cut down to a wrong count. Zero and negative numbers are left out as well.
        if (count && *count > 0 && *count <= std::numeric_limits<int>::max())
            counts[name] = static_cast<int>(*count);
    }
    return counts;
}

// Reads the stored counts, raises one and writes the whole object back. Entries that shareCounts
// refuses are therefore gone after the next share: {"a": 2, "b": -1} becomes {"a": 3} when "a" is
// shared.
void ShareSheet::countShare(PrefsStore* prefs, EyeGesture gesture)
{
    if (!prefs)
        return;
    std::map<std::string, int> counts = shareCounts(prefs);
    int& count = counts[std::string(enumName(gesture))];
    // A count at the top of the range stays there, as adding one would overflow. A gesture not
    // counted before starts from the 0 that the map inserts.
    count = count < std::numeric_limits<int>::max() ? count + 1 : count;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [name, value] : counts)
        json[name] = value;
    (void)prefs->put(std::string(sharesKey), PrefValue(json.dump()));
}

void ShareSheet::prepare()
{
    QPointer<ShareSheet> self(this);
    m_sources.chooseClips(m_config, [self](std::vector<Clip> clips) {
        // The counts are read when the clips arrive, not when they were asked for, so row and
        // first clip rest on the same fresh numbers.
        if (self)
            self->shown(std::move(clips), shareCounts(self->prefs()));
    });
}

void ShareSheet::shown(std::vector<Clip> clips, std::map<std::string, int> counts)
{
    // The row has to be worked out before the next line moves the clips away. rebuildChips needs
    // both, since it compares their sizes to decide on the "More" chip.
    m_row = moments::mainRow(clips, counts);
    m_clips = std::move(clips);
    rebuildChips();
    // With no clip to pick, nothing is made and the share button stays disabled.
    if (const std::optional<EyeGesture> first = moments::mostShared(m_row, counts))
        make(*first);
}

bool ShareSheet::isOffRow(EyeGesture gesture) const
{
    return std::none_of(m_row.begin(), m_row.end(), [&](const Clip& clip) { return clip.gesture == gesture; });
}

// Starts a clip and marks the sheet busy. m_current also tells which answer is awaited: if A is
// chosen and then B, A's answer no longer matches and is dropped, and the sheet stays busy until
// B's arrives. The earlier GIF stays in m_gif meanwhile, but cannot be shared while m_busy is set.
void ShareSheet::make(EyeGesture gesture)
{
    m_current = gesture;
    m_busy = true;
    // Clears the message of an earlier failed clip, which would otherwise stand beside the new
    // attempt.
    m_preview->setProblem({});
    refresh();
    QPointer<ShareSheet> self(this);
    m_sources.makeClip(m_config, gesture, [self, gesture](Result<QByteArray> gif) {
        // A clip that comes after another was chosen is not shown.
        if (!self || self->m_current != gesture)
            return;
        self->m_busy = false;
        if (gif) {
            self->m_gif = std::move(gif).value();
        } else {
            qWarning("Share: the %s clip failed: %s", enumName(gesture).data(), gif.failure().message.c_str());
            // What shows is no longer the chosen clip; nothing is shared by mistake.
            self->m_gif.reset();
            self->m_preview->setProblem(QStringLiteral("This one didn't come out. Try another?"));
        }
        self->refresh();
    });
}

void ShareSheet::rebuildChips()
{
    // Chips are made anew from m_row, and the closing refresh sets their checks, as a new chip
    // starts unchecked.
    m_chips->clear();
    if (!m_clips)
        return;
    for (const Clip& clip : m_row) {
        QPushButton* button = chip(qtext(clip.label), true, m_chipArea);
        // refresh compares this number with m_current to find the chosen chip.
        button->setProperty("gesture", static_cast<int>(clip.gesture));
        connect(button, &QPushButton::clicked, this, [this, gesture = clip.gesture] { make(gesture); });
        m_chips->addWidget(button);
    }
    if (m_row.size() < m_clips->size()) {
        QPushButton* more = chip(QStringLiteral("More…"), true, m_chipArea);
        more->setProperty("more", true);
        connect(more, &QPushButton::clicked, this, &ShareSheet::openMore);
        m_chips->addWidget(more);
    }
    refresh();
}

// Sets the widgets from m_gif, m_busy, m_sharing and m_current. Call it after changing one of
// them, or the share button and the chips keep showing the earlier state.
void ShareSheet::refresh()
{
    m_preview->setGif(m_gif);
    m_preview->setBusy(m_busy);
    m_shareGif->setEnabled(m_gif.has_value() && !m_busy && !m_sharing);
    for (QPushButton* button : rowChips()) {
        // Checks set from here are not user actions, so the button's signals are held back while
        // they change.
        const QSignalBlocker quiet(button);
        if (button->property("more").toBool()) {
            // When the chosen clip has no chip in the row, the "More" chip stands in for it: it is
            // checked and reads as the clip's label followed by " · More".
            const bool offRow = m_current && isOffRow(*m_current);
            QString label = QStringLiteral("More…");
            if (offRow && m_clips)
                for (const Clip& clip : *m_clips)
                    if (clip.gesture == *m_current)
                        label = qtext(clip.label) + QStringLiteral(" · More");
            button->setText(label);
            button->setChecked(offRow);
        } else {
            // A click on a checkable button flips it, so clicking the chosen chip again would
            // uncheck it. make calls refresh, and this line checks it again.
            button->setChecked(m_current && button->property("gesture").toInt() == static_cast<int>(*m_current));
        }
    }
}

std::vector<QPushButton*> ShareSheet::rowChips() const
{
    std::vector<QPushButton*> chips;
    // Reads the layout itself, so the result follows the order on screen and needs no second list
    // kept in step.
    for (int i = 0; i < m_chips->count(); ++i)
        if (auto* button = qobject_cast<QPushButton*>(m_chips->itemAt(i)->widget()))
            chips.push_back(button);
    return chips;
}

std::vector<QPushButton*> ShareSheet::actionChips() const
{
    std::vector<QPushButton*> chips;
    for (int i = 0; i < m_actions->count(); ++i)
        if (auto* button = qobject_cast<QPushButton*>(m_actions->itemAt(i)->widget()))
            chips.push_back(button);
    return chips;
}

void ShareSheet::openMore()
{
    // The click has just flipped the "More" chip. This puts its check back to whether the chosen
    // clip is off the row, also when the method returns early below.
    refresh();
    if (!m_clips || m_more)
        return;
    auto* sheet = new QDialog(this);
    // A QPointer, which turns null when the closed dialog is deleted. Until then a second call
    // opens nothing, and afterwards the sheet can be opened again.
    m_more = sheet;
    sheet->setObjectName("moreSheet");
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setAttribute(Qt::WA_StyledBackground);
    sheet->setStyleSheet(sheetStyle);
    sheet->setWindowTitle(QStringLiteral("More GIFs"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(heading(QStringLiteral("More GIFs of ") + QString::fromStdString(petName()), 17, sheet));
    auto* note = new QLabel(QStringLiteral("The ones you share most move up to the first row."), sheet);
    note->setObjectName("note");
    column->addWidget(note);
    auto* area = new QWidget(sheet);
    auto* wrap = new WrapLayout(area);
    for (const Clip& clip : *m_clips) {
        if (!isOffRow(clip.gesture))
            continue;
        QPushButton* button = chip(qtext(clip.label), true, area);
        button->setChecked(m_current == clip.gesture);
        // The dialog is closed before the clip is made. It is the context of the connection, so
        // the connection ends with it.
        connect(button, &QPushButton::clicked, sheet, [this, sheet, gesture = clip.gesture] {
            sheet->close();
            make(gesture);
        });
        wrap->addWidget(button);
    }
    column->addWidget(area);
    // Not resizable, as a dialog is: a window manager draws no resize handle under it.
    sheet->setFixedSize(width(), sheet->sizeHint().height());
    // Returns at once, unlike exec; the choice comes back through the chips' clicks.
    sheet->open();
}

void ShareSheet::shareGif()
{
    // m_busy matters as much as m_gif: while a clip is being made, m_gif still holds the earlier
    // one and m_current already names the new one.
    if (!m_gif || m_busy || !m_current || m_sharing)
        return;
    // Named for the pet; a "/" in a shape's name would make it a folder.
    QString name = QString::fromStdString(petName()).replace(QLatin1Char('/'), QLatin1Char('-'));
    // A pet without a name would give the bare file name ".gif", so the style's id stands in.
    if (name.isEmpty())
        name = qtext(styleId(m_config.style));
    const QString suggested = name + QStringLiteral(".gif");
    // A missing savePath counts as a cancelled dialog: nothing is saved and nothing is said.
    const std::optional<QString> path = m_sources.savePath ? m_sources.savePath(this, suggested) : std::nullopt;
    if (!path || path->isEmpty())
        return;
    // QSaveFile replaces the target on commit. If opening, writing or committing fails, a file
    // already at that path keeps its content.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*m_gif) != m_gif->size() || !file.commit()) {
        say(QStringLiteral("Could not save the GIF there. Try another folder."));
        return;
    }
    m_sharing = true;
    refresh();
    QPointer<ShareSheet> self(this);
    // Gesture and path are copied because the chips still work while the clipboard is awaited. The
    // share is counted for the clip that was saved, even if another has been chosen since.
    auto done = [self, gesture = *m_current, saved = *path](bool onClipboard) {
        if (!self
            || !self->settle(onClipboard,
                QStringLiteral("The GIF is saved, but it could not go on the clipboard. Try again.")))
            return;
        NativeBridge::stat(
            "share_gif", ValueMap { { "face", std::string(enumName(gesture)) }, { "from", std::string(from) } });
        countShare(self->prefs(), gesture);
        // Shared and closing: nothing more starts while it says so.
        self->m_sharing = true;
        self->refresh();
        self->say(savedNote(saved));
        // The window closes on finished, so the wait leaves time to read where the file went.
        QTimer::singleShot(self->m_sources.savedNoteMs, self, [self] { emit self->finished(); });
    };
    if (m_sources.copyGif)
        m_sources.copyGif(*m_gif, *path, std::move(done));
    else
        done(false);
}

void ShareSheet::shareProduct()
{
    if (m_sources.productLink.isEmpty()) {
        say(QStringLiteral("Pemmo has no public page yet, so there is no link to share. Share a GIF instead."), noteMs);
        return;
    }
    // The result can be ignored: send returns false for an empty text alone, and this one has
    // fixed words in it.
    send(QStringLiteral("Meet ") + QString::fromStdString(petName()) + QStringLiteral(", my pet on Pemmo: ")
            + m_sources.productLink,
        "share_app");
}

void ShareSheet::invite()
{
    if (!m_sources.inviteText)
        return;
    QPointer<ShareSheet> self(this);
    m_sources.inviteText([self](std::optional<std::string> text) {
        if (!self)
            return;
        // An invitation that is empty gets the same notice as one that could not be made, as send
        // refuses it.
        if (!text || !self->send(QString::fromStdString(*text), "share_invite"))
            self->say(QStringLiteral("Could not make a link. Try again online."), noteMs);
    });
}

// A text goes on the clipboard, which cannot be dismissed; an empty one is refused.
bool ShareSheet::send(const QString& text, const std::string& event)
{
    if (text.isEmpty())
        return false;
    // Another share is still waiting, so this text is not sent. True keeps invite from reporting a
    // link that could not be made.
    if (m_sharing)
        return true;
    // Set before copyText is called, so that an answer given at once finds the share under way and
    // settle can end it.
    m_sharing = true;
    refresh();
    QPointer<ShareSheet> self(this);
    auto done = [self, event](bool onClipboard) {
        if (!self || !self->settle(onClipboard, QStringLiteral("Could not put it on the clipboard. Try again.")))
            return;
        NativeBridge::stat(event, ValueMap { { "from", std::string(from) } });
        // A text has no place to report, so the sheet finishes at once, without the closing note a
        // GIF gets.
        emit self->finished();
    };
    if (m_sources.copyText)
        m_sources.copyText(text.toStdString(), std::move(done));
    else
        done(false);
    return true;
}

// Passes the clipboard's answer through, so that callers can test the sheet and the outcome in one
// condition. m_sharing is cleared before refresh, which lets the share button come back after a
// failure.
bool ShareSheet::settle(bool onClipboard, const QString& failure)
{
    m_sharing = false;
    refresh();
    if (!onClipboard)
        say(failure, noteMs);
    return onClipboard;
}

void ShareSheet::say(const QString& text, int ms)
{
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
    // Each note takes a new number, and a timer hides the note only if its own number is still the
    // latest. With one note at 0 s and another at 3 s, both for 4 s, the first timer fires at 4 s
    // and leaves the second note alone until 7 s.
    const int serial = ++m_noteSerial;
    if (ms > 0)
        QTimer::singleShot(ms, this, [this, serial] {
            if (serial == m_noteSerial)
                m_note->hide();
        });
}

QString ShareSheet::message() const
{
    // isHidden reports whether the note itself was hidden. isVisible would also be false while the
    // whole sheet is not on screen, and the note's text would be missed.
    return !m_note->isHidden() ? m_note->text() : m_preview->problem();
}

}
