#pragma once

#include "pet/cloud/circle.h"
#include "pet/cloud/note_gate.h"
#include "pet/cloud/social_records.h"
#include "toolkit/result.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pemmo {

class Clock;
class Cloud;
class PrefsStore;
class PushStream;

// What the social service tells the rest of the program, set by whoever shows it (the
// desk) or plays its games. Each may be left unset.
struct SocialHooks {
    // A note to show: kind, the sender's shown name, their pet (a known style id or ""),
    // the find id (a find of the table or "").
    std::function<void(const std::string& kind, const std::string& name, const std::string& pet,
        const std::string& find)> note;
    // A game of rock-paper-scissors finished: the shown name, my move, their move, the
    // result (1 won, -1 lost, 0 draw) and the tally line.
    std::function<void(const std::string& name, const std::string& mine, const std::string& theirs, int result,
        const std::string& tally)> rpsResult;
    // An incoming "potato" or "popped" note, for the potato game.
    std::function<void(const Note& note)> potato;
    // A note went out (for the league).
    std::function<void(const std::string& kind)> noteSent;
    // A game of rock-paper-scissors was tallied (for the league).
    std::function<void(int result)> rpsPlayed;
    // The style id of the user's pet now, for what friends see.
    std::function<std::string()> petStyle;
};

// The signed-in user's friends: the friend list, codes and invites, notes with the
// inbox and its push stream, the circle, and rock-paper-scissors challenges. Results
// are texts for the user; nothing means success. It follows the cloud's sign-in: on
// sign-in it opens the push stream, loads the friends, publishes the code and checks
// the inbox every 900 s; on sign-out or an account switch it stops, and forgets every
// piece of social state, so another account never sees the previous one's.
class Social : public QObject {
    Q_OBJECT
public:
    using TextDone = std::function<void(const std::optional<std::string>& text)>;
    template<typename T>
    using Done = std::function<void(Result<T> result)>;

    static constexpr std::int64_t checkEveryMs = 900'000;
    static constexpr std::int64_t sendSpacingMs = 60'000;
    static constexpr std::int64_t giftSpacingMs = 3'600'000;
    static constexpr std::int64_t inviteLifetimeMs = 604'800'000;
    static constexpr std::size_t maxInvites = 20;
    static constexpr std::size_t maxRecent = 30;
    static constexpr int inboxPage = 50;
    static constexpr int friendsPage = 200;
    static constexpr int codeTries = 8;
    // Hellos of one stranger kept waiting; further ones are deleted unread.
    static constexpr int hellosPerStranger = 1;
    static constexpr std::int64_t rpsWaitMs = 43'200'000;
    static constexpr const char* codeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    static constexpr const char* inviteAlphabet = "abcdefghijkmnpqrstuvwxyz23456789";

    Social(Cloud& cloud, PrefsStore& prefs, const Clock& clock, QUrl backend, QObject* parent = nullptr);
    ~Social() override;

    // The desk engine's social service, or null before one is installed.
    static Social* instance();
    static void setInstance(Social* social);

    void setHooks(SocialHooks hooks) { m_hooks = std::move(hooks); }
    SocialHooks& hooks() { return m_hooks; }

    // Observable values; each change says so by its signal.
    const std::vector<Friend>& list() const { return m_list; }
    const std::set<std::string>& pending() const { return m_pending; }
    const std::vector<Note>& asking() const { return m_asking; }
    const std::vector<Received>& recent() const { return m_recent; }
    const Circle& circle() const { return m_circle; }
    const std::vector<Note>& rpsWaiting() const { return m_rpsWaiting; }
    bool isListening() const;
    // Whether the push stream is open now.
    bool isStreamOpen() const;

    // Loads the stored social state and follows the cloud's sign-in from now on.
    void init();
    // Loads the social state stored on this computer (pending friends, the circle,
    // received notes, waiting challenges and tallies) without following the sign-in: for
    // an engine beside the desk's, which keeps the stream, the timer and the inbox.
    void loadStored();

    // Friends, codes and invites.
    void myCode(Done<std::string> done);
    void add(const std::string& typed, TextDone done);
    void accept(const Note& request, TextDone done);
    void refresh(std::function<void()> done = {});
    // Reads the friend list alone, touching neither the circle nor the inbox; `loaded`
    // is false when it could not be read (signed out, offline), the list then unchanged.
    void loadFriends(std::function<void(bool loaded)> done);
    void rename(const std::string& name, TextDone done);
    void inviteLink(Done<std::string> done);
    void inviteMessage(Done<std::string> done);
    // The nickname of the friend in the circle, else their name.
    std::string shown(const std::string& uid, const std::string& name) const;

    // Notes.
    void send(const Friend& to, const std::string& kind, std::optional<std::string> move, TextDone done);
    void give(const Friend& to, const std::string& find, TextDone done);
    void sendPotato(const Friend& to, const std::string& kind, std::int64_t chain, const std::string& seen, TextDone done);
    void check(std::function<void()> done = {});
    // Deletes the note from the inbox; `done` runs once the store answered, whatever it said.
    void drop(const Note& note, std::function<void()> done = {});
    // Whether a note of this kind from this sender may reach the pet now.
    bool allow(const std::string& sender, const std::string& kind, const std::string& level);

    // The circle.
    void setCircle(const Circle& circle);
    std::string levelOf(const std::string& uid) const;
    void sendGroup(const Group& group, const std::string& kind, std::optional<std::string> move, TextDone done);

    // Rock-paper-scissors: 1 when mine wins, -1 when it loses, 0 for a draw or a move
    // that is none of the three.
    static int rps(const std::string& mine, const std::string& theirs);
    // Answers a waiting challenge: (result, nothing) when sent, (0, text) when not.
    void answerRps(const Note& challenge, const std::string& mine, std::function<void(int result, std::optional<std::string> text)> done);
    std::string tallyLine(const std::string& uid) const;

    // Follows a sign-in change: stops the stream and the timer, forgets the social state
    // of the account before, and starts anew when signed in.
    void signedInOrOut();

signals:
    void listChanged();
    void pendingChanged();
    void askingChanged();
    void recentChanged();
    void circleChanged();
    void rpsWaitingChanged();

private:
    // The user as friends see them.
    struct Me {
        std::string uid;
        std::string name;
        std::string pet;
        [[nodiscard]] jsonread::Json fields(bool withUid) const;
    };
    void me(std::function<void(const Me& me)> done);
    void publishCode(const std::string& code, std::function<void()> done = {});
    void tryCode(int triesLeft, Done<std::string> done);
    void befriend(const std::string& uid, const std::string& name, const std::string& pet, TextDone done);
    void freshen();
    void renameFriend(const Friend& friendOf, const std::string& name, const std::string& pet);
    void setPending(const std::string& uid, bool isPending);
    void loadPending();
    std::vector<std::pair<std::string, std::int64_t>> invites();
    bool invited(const std::string& key);
    void sendNote(const std::string& uid, const notes::Outgoing& note, std::function<void(std::optional<Failure>)> done);
    void nudge(const std::string& uid);
    void spaced(const Friend& to, const std::string& key, std::int64_t spacingMs, const std::string& spacingText,
        const notes::Outgoing& note, bool countsAsNote, TextDone done);
    void handleInbox(std::vector<Note> inbox);
    void checkAgainIfAsked();
    void handleNote(const Note& note, const std::set<std::string>& friends, std::vector<Note>& asking,
        std::map<std::string, int>& strangerHellos);
    void record(const std::vector<Received>& entries);
    void loadRecent();
    void pullCircle(std::function<void()> done);
    void loadCircle();
    void storeCircle(const Circle& circle);
    void rpsKeep(const Note& challenge);
    void rpsSave();
    void rpsLoad();
    void tally(const std::string& uid, int result);
    void loadTallies();
    void forget();
    void log(const std::string& area, const std::string& error) const;
    std::int64_t nowMs() const;
    std::string ownUid() const;

    Cloud& m_cloud;
    PrefsStore& m_prefs;
    const Clock& m_clock;
    QUrl m_backend;
    SocialHooks m_hooks;
    std::unique_ptr<PushStream> m_stream;
    QTimer m_checkTimer;
    NoteGate m_gate;

    std::vector<Friend> m_list;
    std::set<std::string> m_pending;
    std::vector<Note> m_asking;
    std::vector<Received> m_recent;
    Circle m_circle;
    std::vector<Note> m_rpsWaiting;
    std::map<std::string, std::array<std::int64_t, 3>> m_tallies;
    std::map<std::string, std::int64_t> m_sentAt;
    // Notes already acted on this run, by document name: a note whose delete failed
    // comes back at the next check, and must not count twice.
    std::set<std::string> m_handled;
    bool m_checking = false;
    // Asked for while a check ran, with who waits for it.
    bool m_checkAgain = false;
    std::vector<std::function<void()>> m_afterCheck;
    // Bumped at every sign-in change; work of an older account finds it changed and stops.
    std::uint64_t m_generation = 0;
    std::optional<std::string> m_signedInAs;
};

}
