#pragma once

#include "pet/ambient/ambient_state.h"
#include "pet/ambient/interrupts.h"
#include "pet/core/eye_drive.h"
#include "pet/core/eye_gesture.h"
#include "pet/core/eye_mood.h"
#include "pet/core/mood_profile.h"
#include "pet/core/pose.h"
#include "pet/core/routine.h"
#include "pet/core/want.h"
#include "pet/core/weather_condition.h"
#include "pet/face/eye_life.h"
#include "pet/gestures/gesture_engine.h"
#include "pet/mind/bubbles.h"
#include "pet/mind/chatter.h"
#include "pet/mind/dreams.h"
#include "pet/mind/festival.h"
#include "pet/mind/growth.h"
#include "pet/mind/pet_brain.h"
#include "pet/mind/pet_profile.h"
#include "pet/mind/tap_streak.h"
#include "pet/settings/eye_config.h"
#include "toolkit/random.h"

#include <QPointF>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

class TemperStore;

// Where the two eyes sit this frame, in pixels of the face box.
struct EyeGeometry {
    QPointF left;
    QPointF right;
    double radius = 0;

    bool operator==(const EyeGeometry&) const = default;
};

// A friend's face passing by.
struct Visit {
    std::string styleId;
    bool fromLeft = true; // the friend appears on the left
    std::int64_t startMs = 0;

    bool operator==(const Visit&) const = default;
};

// Where a model reads the time and draws its rolls; tests fix both.
struct EyesModelSources {
    // Wall clock in whole milliseconds; the system clock when empty.
    std::function<std::int64_t()> clock;
    // Seeds the model's generators, its gesture engine and its eye life; fresh when none.
    std::optional<std::uint64_t> seed;
    // The channels a style's rig can show, so gestures it cannot draw are not played;
    // every channel counts when empty.
    std::function<ChannelSet(EyeStyle)> styleChannels;
};

// The live face of one drawn pet: everything that changes from frame to frame and what
// the face remembers between frames. It knows nothing of windows; its owner hands it the
// settings, the size and (on the desk) the pet's mind, steps it with `advance` and paints
// its `drive`.
//
// The members are split over three files by job: eyes_model.cpp holds the state, the
// queries, the pet synchronisation and the per-frame advance; eyes_touch.cpp the touch
// operations and peekaboo; eyes_reactions.cpp the reactions to the surroundings and to
// the pet's own life, speech included. The per-frame steps those files define are called
// by `advance` in a fixed order.
class EyesModel {
public:
    explicit EyesModel(EyesModelSources sources = {});
    EyesModel(const EyesModel&) = delete;
    EyesModel& operator=(const EyesModel&) = delete;
    ~EyesModel();

    // ---- State (times in ms since 1970 unless marked s) ----
    EyeConfig config;
    QSizeF size; // face box; a zero size suspends `advance`
    double scale = 0.22;
    EyeSurface surface = EyeSurface::widget;
    std::unique_ptr<GestureEngine> engine; // never null; replaced when the pet changes
    AmbientState ambient;
    EyeDrive drive;
    Random random;
    QPointF gravity { 0, 0.4 }; // where resting eyes sink
    QPointF gazeLeft;
    QPointF gazeRight;
    std::optional<QPointF> touchPoint; // pixels of the face box
    bool touchReleased = false;
    double touchFollow = 0;
    EyeLife life;
    QPointF pupilLeft;
    QPointF pupilRight;
    double fastFollow = 0; // s
    QPointF lastGravity;
    double weatherWait = 6; // s
    double musicSway = 0;
    double musicBob = 0;
    MoodProfile profile;
    std::string petId;
    std::map<std::string, PetBrain, std::less<>> fallbackBrains;
    std::function<std::int64_t()> clock;
    std::int64_t nowMs = 0;
    std::int64_t lastLineMs = 0;
    bool moving = false; // written by the owner every frame
    std::optional<Flight> flight;
    double landingWait = 0; // s
    std::vector<std::int64_t> throwTimes;
    std::vector<std::vector<std::string>> recentLandingWords;
    std::vector<std::int64_t> impactTimes;
    std::optional<Want> want;
    std::int64_t askedAtMs = 0;
    std::optional<Want> lastWant;
    std::int64_t wantSinceMs = 0;
    bool askOpen = false;
    std::optional<Want> askedWant;
    int peekabooRounds = 0;
    std::int64_t peekabooNextMs = 0;
    bool peekabooHidden = false;
    int peekabooLevel = 0;
    int peekabooPeeks = 0;
    int cuddleStrokes = 0;
    std::int64_t lastCuddleMs = 0;
    std::optional<EyeGesture> lastStrokeFace;
    double shakeEnergy = 0;
    double shakeCooldown = 0; // s
    Random bubbleRandom;
    std::optional<SnotBubble> snotBubble;
    std::optional<DreamBubble> dreamBubble;
    std::optional<Routine> lastDreamRoutine;
    bool meeting = false; // written by the owner
    std::optional<Festival> festival;
    int festivalMinute = -1;
    std::optional<WeatherCondition> lastWeather;
    std::optional<Saying> saying;
    std::optional<std::string> favouriteGlyph; // written by the owner
    std::optional<std::string> ownerBirthday; // "MM-DD" as kept from the setting; written by the owner
    std::int64_t sleepUntilMs = 0;
    double chatterWait = 60; // s
    double headset = 0;
    double twirlProgress = 0;
    double fidgetClock = 0; // s
    double fidgetWait = 2.5; // s
    double fidgetLeft = 0; // s
    int fidgetKind = 0;
    double fidgetSize = 0;
    double fidgetSide = 1;
    double breathClock = 0; // s
    std::optional<QPointF> strokeLast;
    double strokeLength = 0;
    int strokeReversals = 0;
    int strokeDirection = 0;
    std::int64_t strokeAtMs = 0;
    TapStreak taps;
    double boop = 0;
    std::int64_t doubleTapAtMs = 0;
    TemperStore* store = nullptr; // the pet's mind; set by the desk owner only
    PoseEase ease;
    int lastGestureCount = 0;
    std::optional<EyeMood> lastMood;
    double ambientClock = 0; // s
    std::optional<Visit> visit;
    std::int64_t visitCheckMs = 0;
    bool dozing = false; // written by the owner
    std::int64_t focusSeenUntilMs = 0;
    bool musicGreeted = false;
    bool nightGreeted = false;
    bool batteryGreeted = false;
    Nudge nudge;
    Morning morning = Morning::none;
    std::int64_t morningDay = 0;
    std::int64_t morningUntilMs = 0;
    std::int64_t growthCheckMs = 0;
    std::optional<std::string> growthStyleId;
    bool skillLanding = false; // the owner reads and clears it
    Interrupts interrupts;
    std::int64_t askCheckMs = 0;
    std::int64_t nextMeetingMs = 0; // written by the owner
    std::int64_t meetingGreetedMs = 0;

    // ---- Queries (eyes_model.cpp) ----
    // The mind's brain, or the short-term brain of the current style without a mind.
    [[nodiscard]] PetBrain& brain();
    [[nodiscard]] PetProfile behaviour() const;
    [[nodiscard]] double calm() const;
    [[nodiscard]] EyeMood mood();
    [[nodiscard]] bool leaveAloneAwake();
    [[nodiscard]] bool leaveAlone();
    [[nodiscard]] bool asking() const;
    // The visiting friend's settings, none while no visit.
    [[nodiscard]] std::optional<EyeConfig> visitor() const;
    [[nodiscard]] double visitorReach() const;
    [[nodiscard]] EyeGeometry geometry() const;
    [[nodiscard]] std::string_view styleIdNow() const;
    // The store's feelings stand for the temper's energy; 1 without a mind.
    [[nodiscard]] double energy() const;
    [[nodiscard]] bool wasTired();
    [[nodiscard]] bool napping();
    [[nodiscard]] bool quietDozing();
    [[nodiscard]] double roll() { return random.nextDouble(); }

    // ---- Operations (eyes_model.cpp) ----
    // One frame of dt seconds.
    void advance(double dt);
    void trigger(EyeGesture gesture);
    // Catches the model's clock up with the wall clock and follows a change of pet.
    void syncPet();

    // ---- Touch (eyes_touch.cpp) ----
    void tapAt(double x, double y);
    void onTap();
    void onTouch(QPointF point);
    void onTouchRelease();
    void cuddle();
    void onHeld(bool held);
    void onFling(double strength);
    void onImpact(double strength, double dx, double dy);
    void popSnot();
    void popDreamBubble();
    void playPeekaboo();

    // ---- Reactions and speech (eyes_reactions.cpp) ----
    void say(Topic topic);
    void sayLine(const std::string& text, bool interrupt = false);
    void sayDream(DreamKind kind);
    void dreamNow();
    bool wakeToGreet();
    void clearVisitor();
    void wakeAmbient();

    // ---- Per-frame steps called by `advance`, in its order ----
    // eyes_touch.cpp
    void stepLanding(double dt);
    void stepDouble();
    void stepGame();
    // eyes_reactions.cpp
    void stepGrowth();
    void stepWeatherReactions(double dt);
    void stepFestival();
    void stepMusic(double dt);
    void stepNightfall();
    void stepBattery();
    void stepCalendar();
    void stepAmbientEnergy(double dt);
    void stepBrain(double dt);
    void stepFocus();
    void stepVisit();
    void stepWish(double dt);
    void stepBubbles(double dt);
    void stepChatter(double dt);
    // What the engine's dreams grow from; none without a mind.
    [[nodiscard]] std::optional<DreamInputs> dreamSource();

    // eyes_model.cpp
    void stepShake(double dt);
    void stepEyeLife(double dt);
    void stepProps();
    void stepLife(double dt);
    void stepExcitement(double dt);
    void stepFidget(double dt);
    void stepHeadset(double dt);
    void stepSaccadeClock(double dt);

    [[nodiscard]] std::int64_t wallMs() const { return clock(); }

private:
    [[nodiscard]] std::unique_ptr<GestureEngine> makeEngine();
    [[nodiscard]] const ChannelSet& styleChannels();
    void feedEngine(double dt);
    [[nodiscard]] QPointF eyeStep(QPointF gaze, QPointF centre, double radius, double dt) const;

    bool m_seeded = false;
    std::function<ChannelSet(EyeStyle)> m_styleChannels;
    // The channels of the style last asked for, kept so a frame builds no rig.
    std::optional<EyeStyle> m_channelsStyle;
    ChannelSet m_channels;
};

}
