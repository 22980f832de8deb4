#pragma once

#include "pet/panels/moments.h"
#include "pet/settings/eye_config.h"
#include "toolkit/result.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pemmo {

class GifPreview;
class PrefsStore;
class Social;
class WrapLayout;

// Where the save dialog of a clip opens: the XDG pictures folder when it is there, else
// the home folder.
[[nodiscard]] QString clipSaveFolder();

// What the share sheet needs from around it; tests put their own in.
struct ShareSheetSources {
    using ClipDone = std::function<void(Result<QByteArray>)>;
    // Makes the GIF of a gesture (ClipMaker by default).
    std::function<void(const EyeConfig&, EyeGesture, ClipDone)> makeClip;
    // The clips that look distinct on the style (ClipChooser by default).
    std::function<void(const EyeConfig&, std::function<void(std::vector<Clip>)>)> chooseClips;
    // Where the user wants a clip saved: none when the dialog was cancelled. A save
    // dialog by default.
    std::function<std::optional<QString>(QWidget* parent, const QString& suggestedName)> savePath;
    // Puts a text on the clipboard; answers whether the clipboard took it.
    std::function<void(const std::string&, std::function<void(bool)>)> copyText;
    // Puts a GIF clip on the clipboard, as the file saved at `savedPath` and as pictures;
    // answers whether the clipboard took it.
    std::function<void(const QByteArray& gif, const QString& savedPath, std::function<void(bool)>)> copyGif;
    // A fresh invitation text for a friend, none when it could not be made. Without it
    // (or signed out) the sheet offers no invitation.
    std::function<void(std::function<void(std::optional<std::string>)>)> inviteText;
    bool signedIn = false;
    // The preferences with the share counts; the engine's store when null.
    PrefsStore* prefs = nullptr;
    // The product's web link, shared by "Share Pemmo".
    QString productLink;
    // How long the sheet says where a shared GIF was saved before it closes, ms.
    int savedNoteMs = 2500;

    // The program's own: clips made and chosen by helpers that `owner` keeps, a save
    // dialog, the host's clipboard, the product link from the settings, and invitations
    // made by `social` (none when null).
    [[nodiscard]] static ShareSheetSources standard(QObject& owner, bool signedIn, Social* social);
};

// The sheet from which the user shares a GIF clip of the pet, an invitation or the
// product's link. There is no system share sheet here: a GIF is saved where the user
// chooses and put on the clipboard (as the file and as a picture), which the sheet says
// before it closes; texts go on the clipboard. Only a share that reached the clipboard is
// counted and closes the sheet.
class ShareSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr std::string_view sharesKey = "gifShares";

    ShareSheet(EyeConfig config, ShareSheetSources sources, QWidget* parent = nullptr);
    ~ShareSheet() override;

    // The share counts of "gifShares": gesture name to times shared; empty when missing
    // or unreadable, entries that are no whole count left out.
    [[nodiscard]] static std::map<std::string, int> shareCounts(const PrefsStore* prefs);
    // Adds one share of the gesture; a failure is ignored.
    static void countShare(PrefsStore* prefs, EyeGesture gesture);

    // Makes the clip of that gesture the one shown.
    void make(EyeGesture gesture);
    void shareGif();
    void shareProduct();
    void invite();
    // Opens the second sheet with the clips outside the first row.
    void openMore();

    // For tests and the window: what the sheet shows now.
    [[nodiscard]] const std::optional<std::vector<Clip>>& clips() const { return m_clips; }
    [[nodiscard]] const std::vector<Clip>& row() const { return m_row; }
    [[nodiscard]] std::optional<EyeGesture> current() const { return m_current; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    // A share waits for the clipboard; no other starts meanwhile.
    [[nodiscard]] bool isSharing() const { return m_sharing; }
    [[nodiscard]] const std::optional<QByteArray>& gif() const { return m_gif; }
    [[nodiscard]] QString message() const;
    [[nodiscard]] QPushButton* shareGifButton() const { return m_shareGif; }
    // The chips of the first row and the "More" chip, in order.
    [[nodiscard]] std::vector<QPushButton*> rowChips() const;
    [[nodiscard]] std::vector<QPushButton*> actionChips() const;

signals:
    // The sheet is done: a share went out, or the user closed it.
    void finished();

private:
    void prepare();
    void shown(std::vector<Clip> clips, std::map<std::string, int> counts);
    void rebuildChips();
    void refresh();
    // Shares a text under the usage event; false when there was nothing to share.
    bool send(const QString& text, const std::string& event);
    // Ends the wait for the clipboard; says the failure when it did not take the share.
    bool settle(bool onClipboard, const QString& failure);
    void say(const QString& text, int ms = 0);
    [[nodiscard]] std::string petName() const;
    [[nodiscard]] PrefsStore* prefs() const;
    [[nodiscard]] bool isOffRow(EyeGesture gesture) const;

    EyeConfig m_config;
    ShareSheetSources m_sources;
    std::optional<std::vector<Clip>> m_clips;
    std::vector<Clip> m_row;
    std::optional<EyeGesture> m_current;
    std::optional<QByteArray> m_gif;
    bool m_busy = false;
    bool m_sharing = false;

    QLabel* m_title = nullptr;
    GifPreview* m_preview = nullptr;
    QWidget* m_chipArea = nullptr;
    WrapLayout* m_chips = nullptr;
    QPushButton* m_shareGif = nullptr;
    QWidget* m_actionArea = nullptr;
    WrapLayout* m_actions = nullptr;
    QLabel* m_note = nullptr;
    QPointer<QWidget> m_more;
    int m_noteSerial = 0;
};

}
