#pragma once

#include "pet/desk/life/behaviour_desk.h"
#include "pet/desk/motion/carry.h"
#include "pet/desk/habits/day_rhythm.h"
#include "pet/desk/habits/desk_cursor.h"
#include "pet/desk/desk_host_link.h"
#include "pet/desk/hit_shape.h"
#include "pet/desk/life/desk_keeper.h"
#include "pet/desk/life/desk_life.h"
#include "pet/desk/menus/desk_menu.h"
#include "pet/desk/life/desk_pace.h"
#include "pet/desk/painting/desk_scene.h"
#include "pet/rig/rig.h"
#include "pet/desk/habits/desk_touch.h"
#include "pet/desk/habits/desk_wander.h"
#include "pet/desk/friends/desk_visits.h"
#include "pet/desk/habits/errands.h"
#include "pet/desk/habits/leash_behaviours.h"
#include "pet/desk/pet_stage.h"
#include "pet/desk/painting/marks.h"
#include "pet/desk/motion/outline.h"
#include "pet/desk/motion/roam.h"
#include "pet/desk/habits/shoo_walk.h"
#include "pet/desk/repaint_gate.h"
#include "pet/desk/still.h"
#include "pet/mind/bubbles.h"
#include "pet/desk/painting/streaks.h"
#include "pet/desk/life/watch.h"
#include "pet/settings/eye_config.h"
#include "toolkit/canvas.h"
#include "toolkit/one_shot_timers.h"
#include "toolkit/random.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace pemmo {

class AccountMenu;
class AmbientController;
class Clock;
class Cloud;
class DeskPicture;
class DeskPictures;
class DeskChannel;
class EyesModel;
class FriendsMenu;
class PrefsStore;
class SocialServices;
class Sounds;
class TemperStore;
enum class ForgetChoices : std::uint8_t;

// Whether the frame asks for another area to be painted right after this one.
enum class MoreAreas : std::uint8_t { no, yes };

namespace desk_sense {
// Seconds between the desk's polls of the user's idle time.
inline constexpr int periodS = 5;
// Whether poll `tick` (0 for the first) also reads the battery and the next meeting:
// the first and then once a minute.
[[nodiscard]] bool readsPower(int tick);
// Idle seconds after which a pet that may doze takes a nap.
inline constexpr double napAfterS = 300;
}

// What the desk pet needs from the program around it.
struct DeskPetServices {
    const Clock& clock;
    DeskChannel& host;
    // The preferences store; null when it could not be opened (nothing is then kept).
    PrefsStore* prefs = nullptr;
    // Replaces the settings record (the settings controller's update).
    std::function<void(const EyeConfig&, ForgetChoices)> updateSettings;
    // Switches to another style with its palette (the settings controller's applyStyle).
    std::function<void(EyeStyle)> applyStyle;
    // Seeds the desk's and the face's random sources; fresh when none.
    std::optional<std::uint64_t> seed;
    // Where the desk's decisions draw their chances; a generator from the seed when null.
    RandomSource* random = nullptr;
    // Where delayed acts wait; the event loop's timers when null.
    OneShotTimers* timers = nullptr;
};

// The pet on the desktop: it owns the face model (linked to the pet's mind) and the desk's
// collaborators (stage, host link, keeper, scene, pacing, motion and traces), and keeps the
// frame's order of steps. One desk pet lives per chosen style; a new style builds a new one.
class DeskPet : public QObject {
    Q_OBJECT
public:
    DeskPet(const EyeConfig& config, DeskPetServices services, QObject* parent = nullptr);
    ~DeskPet() override;

    // Wires the pet to the host, its mind and its timers, asks for the screens and
    // restores the stored desk once they are known.
    void start();
    // The settings changed without a change of style.
    void setConfig(const EyeConfig& config);
    // Its surroundings; may come after the start.
    void setAmbient(AmbientController* ambient);
    // The user's cloud account and friends, once they are up; either may be null.
    void setFriends(Cloud* cloud, SocialServices* social);

    // One frame: lives the time since the last and shows what changed; the pacer calls it.
    void step();
    // Re-evaluates the pace after anything that may start or stop motion.
    void repace(Force force = Force::no);

    // Sets the pet's size (40..260 points), keeps it on a screen and stores it.
    void resize(double size);

    // The habits changed behind the desk's back (a sync); re-read them.
    void reloadHabits();
    // Stores the pet's position.
    void remember();
    // Opens the pet's context menu (a secondary click on the pet).
    void openMenu();
    // While its menu is open the pet holds still (see MenuDesk::holdStill).
    void holdStill(bool on);
    // The user holds the pet: in the hand, or still while its menu is open.
    [[nodiscard]] bool isHeld() const;
    // The user's hand on the pet, in window points: a tap, and a drag with the events'
    // own time stamps (ms; none when the platform gives none).
    void tapDown(QPointF windowPoint);
    void tapUp();
    void panStart(QPointF windowPoint, std::optional<std::int64_t> stampMs);
    void panUpdate(QPointF windowPoint, std::optional<std::int64_t> stampMs);
    void panEnd();
    // A press there lands on the dream bubble, which a tap pops, not on the pet: over
    // the cloud of a dream that can be popped, and not over the pet's square.
    [[nodiscard]] bool popsDreamBubble(QPointF windowPoint) const;
    void popDreamBubble();
    // The five-second poll of the user's idle time; its timer calls it.
    void sense();

    // The view's size in points, its display's rate and device pixels per point.
    void setViewSize(QSizeF size);
    void setRefreshHz(double hz);
    void setPixelRatio(double ratio);
    // Paints the whole desk scene in window points.
    void paint(Canvas& canvas);
    // Paints `area` (window points) of the desk scene into `picture` through `canvas`, as
    // the desk window does, and returns the window points whose pixels changed.
    QRect paintOn(DeskPicture& picture, Canvas& canvas, const QRect& area);
    // Window points that hold all that `paint` draws now.
    [[nodiscard]] QRect reach() const;
    // Lays the desk scene out in `pictures` at `pixelRatio` device pixels a point.
    void layPictures(DeskPictures& pictures, double pixelRatio);
    // Where the pet's square's top-left stands, window points.
    [[nodiscard]] QPointF petTopLeft() const;

    // The pet's id: its style id, or "custom:" and its document's pet id.
    [[nodiscard]] const std::string& petId() const { return m_keeper.petKey(); }
    [[nodiscard]] EyesModel& model() { return *m_model; }
    [[nodiscard]] Roam& roam() { return m_roam; }
    [[nodiscard]] const Roam& roam() const { return m_roam; }
    [[nodiscard]] const PetStage& stage() const { return m_stage; }
    [[nodiscard]] const KeptHabits& habits() const { return m_habits; }
    [[nodiscard]] const DeskHostLink& hostLink() const { return m_link; }
    [[nodiscard]] Pace pace() const { return m_pacer.pace(); }
    // When the next step is due on the clock's steady time, microseconds.
    [[nodiscard]] std::int64_t nextStepUs() const { return m_pacer.deadlineUs(); }
    [[nodiscard]] bool isRestored() const { return m_keeper.isRestored(); }
    [[nodiscard]] const std::optional<Outline>& outline() const { return m_outline; }
    [[nodiscard]] const Streaks& streaks() const { return m_streaks; }
    [[nodiscard]] const Marks& marks() const { return m_marks; }
    // Frames that asked for a repaint.
    [[nodiscard]] std::int64_t repaints() const { return m_repaints; }
    [[nodiscard]] bool isDozeAllowed() const { return m_doze; }
    [[nodiscard]] DeskWander& wander() { return m_wander; }
    [[nodiscard]] DayRhythm& rhythm() { return m_rhythm; }
    [[nodiscard]] const Carry& carry() const { return m_carry; }
    [[nodiscard]] const DeskTouch& touch() const { return m_touch; }
    [[nodiscard]] const DeskWatch& watch() const { return m_watch; }
    [[nodiscard]] DeskVisits& visits() { return *m_visits; }
    [[nodiscard]] const DeskVisits& visits() const { return *m_visits; }
    [[nodiscard]] Errands& errands() { return m_errands; }
    [[nodiscard]] LeashBehaviours& leash() { return m_leash; }
    [[nodiscard]] const ShooWalk& shoo() const { return m_shoo; }

signals:
    // This window area (points) must be painted again; `more` tells whether the same frame
    // asks for another right after.
    void repaintNeeded(const QRect& area, MoreAreas more);

private:
    // Start-up.
    void installHostHandlers();
    void linkMind();
    void installRoamCallbacks();
    void findScreens();
    void restore();
    void sendFace(int delayMs, bool retry);
    // The hello a little after the start, when it is due.
    void sayHello();
    // Host messages.
    void onFetch();
    void onScreens(const std::vector<DeskRect>& screens);
    void onShown(bool isShown);
    void onMouse(const DeskPoint& at);
    void onPanel(const PanelMessage& message);
    // Frame helpers.
    // Lives the time since the last step: motion, face, traces; false while paused.
    bool live();
    // Decides what the time lived since the last showing changed, has it painted, and
    // sets when the next step is due.
    void show();
    // When a still pet's next step is due at this pace (awake or asleep) as the repaint gate
    // and what is drawn beside the face weigh it ahead, seconds.
    [[nodiscard]] double dueStillInS(Pace pace);
    // An act from outside the steps (the hand, a host message, a timer) lands at its
    // moment: the time since the last step is lived first, so that what the act starts (a
    // gesture, a boop, a look) is not already partly played, or over, when the next step
    // shows it.
    void catchUp();
    // Something moves: the frames may come as fast as the display's rate, each when the
    // motion reaches its next pixel.
    [[nodiscard]] bool moving() const;
    // The pet itself is carried or travels.
    [[nodiscard]] bool ownMotion() const;
    // Something the repaint gate does not weigh changes every frame: traces, a speech bubble
    // that pops or fades, a rope, falling weather, a fading toy, a visit.
    [[nodiscard]] bool busy(bool ropeAwake) const;
    // The traces of a sharp turn still fade.
    [[nodiscard]] bool turning() const;
    // Rain, snow or a storm falls, changing every frame.
    [[nodiscard]] bool weatherFalls() const;
    // Takes what is drawn beside the face as it stands after `dt` seconds; true when it moved
    // beyond its limit since it was painted.
    [[nodiscard]] bool asideMoved(double dt);
    // What is drawn beside the face as it will stand `laterS` seconds on, into `aside`.
    void asideInto(std::span<double> aside, double laterS);
    // The frame's pet alone, as far as where its sprites land needs.
    [[nodiscard]] DeskSceneFrame lookFrame() const;
    void listen();
    void tellHost();
    // What the pet's drawing at rest now depends on, and that drawing's hit shape.
    [[nodiscard]] KeptHitShape::Look hitLook() const;
    [[nodiscard]] HitShape measureHitShape(const KeptHitShape::Look& look) const;
    // The body of a dream cloud that can be popped now, desk points.
    [[nodiscard]] std::optional<QRectF> tappableCloud() const;
    void requestRepaint();
    // Paints again only the area (window points) of sprites and face parts that moved; the
    // face's alone, nothing under it changed.
    void repaintArea(const RepaintGate::Decision& due);
    [[nodiscard]] DeskSceneFrame sceneFrame() const;
    // Where the speed lines, after-images and marks may draw, desk points.
    [[nodiscard]] QRectF traceArea() const;
    [[nodiscard]] std::optional<GroundToy> toy() const;
    [[nodiscard]] std::optional<LeashDrawing> leashDrawing() const;
    // Size, reach and outline.
    void fitReach();
    void measureOutline();
    // A picture of the style arrived: measured and painted again once for all that come together.
    void picturesArrived();
    // Marks and edges.
    void markAt(double nx, double ny, double strength);
    [[nodiscard]] bool againstEdge(double nx, double ny) const;
    // The five-second poll, once the idle time is known.
    void afterIdle(std::optional<double> idleS);
    void keep();
    // The favourite find the pet may dream of, after its finds changed.
    void noteFavourite();
    // Errands.
    [[nodiscard]] bool errandAllowed() const;
    // Ends an errand under way, the pet put back on a screen, and drops its pending step.
    void cancelErrand();
    void later(std::int64_t ms, std::function<void()> act);
    void sound(std::string_view name, double loud = 1, int syllables = 3);
    [[nodiscard]] bool hush();
    [[nodiscard]] DeskPoint deskPoint(QPointF windowPoint) const;

    // Friends (desk_pet_friends.cpp): the menu's friends and account items, the
    // friends' notes and games, and what a visit needs of the desk.
    void makeVisits(std::optional<std::uint64_t> seed);
    [[nodiscard]] bool signedIn() const;
    void prepareFriends(std::function<void()> ready);
    [[nodiscard]] std::vector<MenuItem> friendItems();
    [[nodiscard]] std::vector<MenuItem> accountItems();
    void friendPicked(const std::string& id);
    void account(const std::string& id);
    void potatoTick();

    // The desk as its menu sees it.
    class MenuSide;
    // The desk as its behaviours see it.
    class Behaviours;
    // The desk as a friend's visit and the friends submenu see it.
    class VisitSide;
    class FriendsSide;

    const Clock& m_clock;
    DeskChannel& m_channel;
    PrefsStore* m_prefs;
    std::function<void(const EyeConfig&, ForgetChoices)> m_updateSettings;
    std::function<void(EyeStyle)> m_applyStyle;
    std::unique_ptr<OneShotTimers> m_ownTimers;
    OneShotTimers& m_timers;
    // Set while this pet lives; delayed acts check it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<RandomSource> m_ownRandom;
    RandomSource& m_random;
    // The sound events draw from a source of their own, apart from the desk's decisions.
    Random m_soundRandom;
    // The pet's mind, which the face is linked to.
    TemperStore* m_mind;
    std::unique_ptr<EyesModel> m_model;
    AmbientController* m_ambient = nullptr;
    std::unique_ptr<Sounds> m_sounds;

    Roam m_roam;
    Carry m_carry;
    Streaks m_streaks;
    Marks m_marks;
    PetStage m_stage;
    DeskHostLink m_link;
    DeskKeeper m_keeper;
    KeptHabits m_habits;
    DeskScene m_scene;
    RigLook m_look;
    // A still pet looked at ahead: where its sprites will land, its pose a step before
    // as its breath and sway put it, and how fast its channels move besides.
    RigLook m_lookAhead;
    Pose m_poseBack;
    std::array<double, channelCount> m_drift {};
    DreamBubble m_dreamAhead;
    RepaintGate m_gate;
    DeskPacer m_pacer;
    DeskWatch m_watch;
    std::unique_ptr<Behaviours> m_behaviours;
    DeskLife m_life;
    DeskWander m_wander;
    DayRhythm m_rhythm;
    DeskCursor m_cursor;
    DeskTouch m_touch;
    Errands m_errands;
    LeashBehaviours m_leash;
    ShooWalk m_shoo;

    std::int64_t m_lastStepUs = 0;
    // The face's seconds lived since the last showing, and whether something the gate does
    // not weigh changed meanwhile.
    double m_unshownS = 0;
    bool m_busyUnshown = false;
    // The last frame shown showed a speech bubble.
    bool m_sayingShown = false;
    std::int64_t m_repaints = 0;
    // False while only the area of moved sprites is painted.
    bool m_wholePaint = true;
    // While a whole repaint is asked for: the pet is laid down from a picture of its own,
    // and nothing drawn of it changed but its place (see DeskSceneFrame).
    bool m_petLayer = false;
    bool m_petSame = false;
    // The pet shown is its picture laid down where it moved: the areas the gate knows of
    // it are where it was drawn, so its next repaint is a whole one.
    bool m_petLaid = false;
    // While an area is painted where only the face's parts moved.
    bool m_faceAlonePaint = false;
    // The window area painted last, to be cleared when the pet moves on.
    QRect m_painted;
    std::optional<Outline> m_outline;
    double m_outlineSize = 0;
    // How far the drawing reaches from the square's centre, measured with the outline.
    double m_extent = 0;
    // Where the pet takes clicks, and the hot area last told with it.
    KeptHitShape m_hitShape;
    HotArea m_hot;
    double m_bodyRadius = 1;
    bool m_picturesArriving = false;
    // What is drawn beside the face (the dream cloud, the snot bubble, a visitor's reach): how
    // far it moved since it was painted, and when it will have moved enough to paint again.
    static constexpr std::size_t asideValues = 7;
    Still m_aside { asideValues };
    std::array<double, asideValues> m_asideAhead {};
    // The speech bubble was settled (see SayingPainter::settled) in the last whole paint.
    bool m_sayingPaintedSettled = false;
    // A drawing that moves by itself is drawn a moment of its clock at a time, steps of
    // `m_momentS` seconds apart (none: at every step); the moment it was last painted at.
    double m_momentS = 0;
    std::optional<double> m_shownMoment;
    bool m_doze = true;
    bool m_helloWaits = false;
    int m_senseTicks = 0;
    std::int64_t m_lastInputMs = 0;
    bool m_musicOn = false;
    std::int64_t m_musicAskedMs = 0;
    std::optional<EyeGesture> m_heardGesture;
    std::optional<std::string> m_heardSaying;
    std::unique_ptr<MenuSide> m_menuSide;
    std::unique_ptr<DeskMenu> m_menu;
    // Menus open now, each holding the pet still.
    int m_menuHolds = 0;
    std::unique_ptr<VisitSide> m_visitSide;
    std::unique_ptr<DeskVisits> m_visits;
    Cloud* m_cloud = nullptr;
    SocialServices* m_social = nullptr;
    std::unique_ptr<FriendsSide> m_friendsSide;
    std::unique_ptr<FriendsMenu> m_friendsMenu;
    std::unique_ptr<AccountMenu> m_accountMenu;
    QTimer m_potatoTimer;
    QTimer m_senseTimer;
    QTimer m_faceTimer;
};

}
