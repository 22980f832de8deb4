#pragma once

#include "pet/ambient/ambient_state.h"
#include "pet/ambient/interrupts.h"
#include "pet/core/channel.h"
#include "pet/core/eye_drive.h"
#include "pet/core/eye_gesture.h"
#include "pet/core/eye_mood.h"
#include "pet/core/mood_profile.h"
#include "pet/core/pose.h"
#include "pet/face/body_life.h"
#include "pet/face/eye_life.h"
#include "pet/face/eyes_reactions.h"
#include "pet/face/eyes_touch.h"
#include "pet/face/face_mind.h"
#include "pet/face/gaze.h"
#include "pet/face/peekaboo.h"
#include "pet/face/sleep_bubbles.h"
#include "pet/face/speech.h"
#include "pet/face/throws.h"
#include "pet/face/visits.h"
#include "pet/face/wish.h"
#include "pet/gestures/gesture_engine.h"
#include "pet/mind/dreams.h"
#include "pet/mind/naps.h"
#include "pet/mind/pet_profile.h"
#include "pet/mind/tap_streak.h"
#include "pet/settings/eye_config.h"
#include "toolkit/random.h"

#include <QPointF>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pemmo {

class TemperStore;

// What the desk tells the face of the pet's situation; a panel face leaves it as it is.
struct DeskFacts {
    bool moving = false; // carried or travelling; written every frame
    bool meeting = false; // a friend's pet is meeting this one on the desk
    bool dozing = false; // the desk lets the pet doze
    bool napsKept = true; // the pet naps in its schedule's windows; off only to measure it awake
    std::int64_t nextMeetingMs = 0; // start of the next calendar meeting, 0 when none
    std::optional<std::string> favouriteGlyph; // the pet's favourite find, which it may dream of
    std::optional<std::string> ownerBirthday; // "MM-DD" as kept from the setting

    bool operator==(const DeskFacts&) const = default;
};

// Where a model reads the time, draws its rolls and finds its pet's mind; tests fix them.
struct EyesModelSources {
    // Wall clock in whole milliseconds; the system clock when empty.
    std::function<std::int64_t()> clock;
    // Seeds the model's generators, its gesture engine and its eye life; fresh when none.
    std::optional<std::uint64_t> seed;
    // The channels a style's rig can show, so gestures it cannot draw are not played;
    // every channel counts when empty.
    std::function<ChannelSet(EyeStyle)> styleChannels;
    // The mind of the pet shown: its temper store (TemperStore::forPet of the pet id),
    // none for a panel face. A face with a mind follows a change of pet to the new pet's
    // store.
    TemperStore* mind = nullptr;
};

// The live face of one drawn pet: everything that changes from frame to frame and what
// the face remembers between frames. It knows nothing of windows; its owner sets the
// settings, the size, the surroundings and (on the desk) the desk's facts, steps it with
// `advance`, calls its touch operations and paints its `drive`.
//
// Its state is kept in records by concern (the finger, the cuddle, throws, peekaboo, the
// wish, speech, sleep bubbles, visits, the body's life, the gaze, the reactions' timers),
// each keeping its own rules. The members are split over three files by job:
// eyes_model.cpp holds the queries, the pet synchronisation and the per-frame advance;
// eyes_touch.cpp the touch operations and peekaboo; eyes_reactions.cpp the reactions to
// the surroundings and to the pet's own life, speech included.
class EyesModel {
public:
    explicit EyesModel(EyesModelSources sources = {});
    EyesModel(const EyesModel&) = delete;
    EyesModel& operator=(const EyesModel&) = delete;
    ~EyesModel();

    // ---- What the owner sets ----
    EyeConfig config; // a new style is a new pet from the next synchronisation
    QSizeF size; // the face box in pixels; a zero size suspends `advance`
    AmbientState ambient;
    DeskFacts desk;

    // ---- Operations (eyes_model.cpp) ----
    // One frame of dt seconds; a frame time that is no number or negative counts as none.
    void advance(double dt);
    // Seconds until the face's own life next changes what it shows of its own accord: a
    // blink, a glance, a gesture starting or ending, a fidget, a line said or gone, a sleep
    // bubble come, under way or gone, an hour its mood may turn at. Its steady motions
    // (breath, sway, a bubble's swell) are not told: the owner weighs them as they are drawn.
    // An owner that weighs the pupils ahead (see `pupilsAhead`) and shows only their moves of
    // at least `leastPupil` eye units is not told of the eyes' motions it sees coming, nor of
    // those too small to show.
    [[nodiscard]] double dueInS(double leastPupil = 0) const;
    // The pose `laterS` seconds on as its steady motions (breath, sway) will have moved it,
    // all else as it is now, into `out`.
    void poseAhead(double laterS, Pose& out) const;
    // The pupils `laterS` seconds on (eye units), as the gaze follows its aim and the eye
    // life's saccade or drift under way moves on, none started.
    [[nodiscard]] std::pair<QPointF, QPointF> pupilsAhead(double laterS) const;
    void trigger(EyeGesture gesture);
    // Catches the model's clock up with the wall clock and follows a change of pet.
    void syncPet();
    // A source of shaking adds its energy; a hard shake makes the pet dizzy.
    void shake(double energy) { m_body.shake.add(energy); }
    // Whether a skilled landing happened since the owner last asked; asking clears it.
    [[nodiscard]] bool takeSkillLanding() { return m_throws.takeSkillLanding(); }

    // ---- Touch (eyes_touch.cpp) ----
    // x, y as fractions of the face box.
    void tapAt(double x, double y);
    void onTap();
    // A finger lands or moves, in pixels of the face box.
    void onTouch(QPointF point);
    void onTouchRelease();
    void cuddle();
    void onHeld(bool held);
    // strength 0..1
    void onFling(double strength);
    // A wall hit of strength 0..1 with the wall's normal (dx, dy).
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

    // ---- Queries (eyes_model.cpp) ----
    // The mind's brain, or the short-term brain of the current style without a mind.
    [[nodiscard]] PetBrain& brain();
    [[nodiscard]] const PetBrain& brain() const;
    [[nodiscard]] PetProfile behaviour() const;
    [[nodiscard]] double calm() const;
    [[nodiscard]] EyeMood mood() const;
    [[nodiscard]] bool leaveAloneAwake() const;
    [[nodiscard]] bool leaveAlone() const;
    [[nodiscard]] bool asking() const;
    // The visiting friend's settings, none while no visit.
    [[nodiscard]] std::optional<EyeConfig> visitor() const;
    [[nodiscard]] double visitorReach() const;
    [[nodiscard]] EyeGeometry geometry() const;
    [[nodiscard]] std::string_view styleIdNow() const;
    // The temper's energy; 1 without a mind.
    [[nodiscard]] double energy() const { return m_mind.energy(); }

    // ---- What the face shows and remembers ----
    // The model's own clock, ms since 1970: never behind the wall clock at a frame.
    [[nodiscard]] std::int64_t nowMs() const { return m_nowMs; }
    // The pet id shown; "" until the first synchronisation.
    [[nodiscard]] const std::string& petId() const { return m_mind.petId(); }
    // The pet's mind, none for a panel face.
    [[nodiscard]] TemperStore* mind() const { return m_mind.store(); }
    // Never null; replaced when the pet changes, so hold no reference across a frame.
    [[nodiscard]] GestureEngine& engine() { return *m_engine; }
    [[nodiscard]] const GestureEngine& engine() const { return *m_engine; }
    // What the rig paints; the desk may write into the live pose after `advance`.
    [[nodiscard]] EyeDrive& drive() { return m_drive; }
    [[nodiscard]] const EyeDrive& drive() const { return m_drive; }
    [[nodiscard]] Interrupts& interrupts() { return m_interrupts; }
    [[nodiscard]] const Gaze& gaze() const { return m_gaze; }
    [[nodiscard]] const FingerTouch& touch() const { return m_touch; }
    [[nodiscard]] const CuddleCount& cuddles() const { return m_cuddles; }
    [[nodiscard]] const TapStreak& taps() const { return m_taps; }
    [[nodiscard]] const DoubleTap& doubleTap() const { return m_doubleTap; }
    [[nodiscard]] const Throws& throws() const { return m_throws; }
    [[nodiscard]] const Peekaboo& peekaboo() const { return m_peekaboo; }
    [[nodiscard]] const Wish& wish() const { return m_wish; }
    [[nodiscard]] const std::optional<Saying>& saying() const { return m_speech.saying(); }
    [[nodiscard]] const Speech& speech() const { return m_speech; }
    [[nodiscard]] const SleepBubbles& bubbles() const { return m_bubbles; }
    [[nodiscard]] const std::optional<Visit>& visit() const { return m_visits.current(); }
    [[nodiscard]] const BodyLife& body() const { return m_body; }
    [[nodiscard]] const std::optional<Festival>& festival() const { return m_festival.today(); }
    [[nodiscard]] const reactions::FestivalWatch& festivalWatch() const { return m_festival; }
    [[nodiscard]] const reactions::WeatherWatch& weatherWatch() const { return m_weather; }
    [[nodiscard]] const reactions::Spells& spells() const { return m_spells; }
    [[nodiscard]] const reactions::CalendarSeen& calendarSeen() const { return m_calendar; }
    [[nodiscard]] const Nudge& nudge() const { return m_growth.nudge(); }
    [[nodiscard]] Morning morning() const { return m_growth.morning(); }
    // The pet sleeps (dreams) until this time.
    [[nodiscard]] std::int64_t sleepUntilMs() const { return m_sleepUntilMs; }

private:
    [[nodiscard]] std::unique_ptr<GestureEngine> makeEngine();
    [[nodiscard]] const ChannelSet& styleChannels();
    [[nodiscard]] std::int64_t wallMs() const { return m_clock(); }
    [[nodiscard]] double roll() { return m_random.nextDouble(); }
    [[nodiscard]] bool wasTired() const;
    [[nodiscard]] bool napping() const;
    // Whether the pet's nap schedule has it asleep now, at this energy.
    [[nodiscard]] bool napsAsleep() const;
    [[nodiscard]] bool quietDozing() const;
    [[nodiscard]] bool keepsQuiet() const;
    void feedEngine(double dt);

    // Shared by the touch and reaction members.
    // A tap or stroke reaches the brain, which the mind then saves.
    void touchBrain();
    // Whether a reaction line of this strength is spoken now.
    bool reacts(double strength);
    // Ends the shown wish, telling the mind once.
    void closeAsk(bool answered);
    [[nodiscard]] bool sleepyToTouch() const;
    void wakeFromBubble(EyeGesture gesture);
    void endGame();
    void settleAsk();
    // What the engine's dreams grow from.
    [[nodiscard]] std::optional<DreamInputs> dreamSource() const;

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
    void stepBrain();
    void stepFocus();
    void stepVisit();
    void stepWish();
    void stepBubbles(double dt);
    void stepChatter(double dt);
    // eyes_model.cpp
    void stepShake(double dt);
    void stepEyeLife(double dt);
    void stepProps();
    void stepExcitement(double dt, EyeMood mood);
    void stepTouchAndGaze(double dt);

    std::function<std::int64_t()> m_clock;
    std::int64_t m_nowMs = 0;
    bool m_seeded = false;
    Random m_random;
    FaceMind m_mind;
    std::unique_ptr<GestureEngine> m_engine; // never null
    EyeDrive m_drive;
    MoodProfile m_profile;
    PoseEase m_ease;
    int m_lastGestureCount = 0;
    std::optional<EyeMood> m_lastMood;
    Interrupts m_interrupts;
    std::int64_t m_sleepUntilMs = 0;
    // The nap window last found and what it was found for: the mood is asked many times a
    // step, and the window changes only with the pet, the slot of the schedule and its energy.
    struct NapAnswer {
        std::string petId;
        std::int64_t slot = 0;
        double energy = 0;
        naps::Window window;
        bool known = false;
    };
    mutable NapAnswer m_napAnswer;

    EyeLife m_life;
    Gaze m_gaze;
    FingerTouch m_touch;
    CuddleCount m_cuddles;
    TapStreak m_taps;
    DoubleTap m_doubleTap;
    Throws m_throws;
    Peekaboo m_peekaboo;
    Wish m_wish;
    Speech m_speech;
    SleepBubbles m_bubbles;
    Visits m_visits;
    BodyLife m_body;
    reactions::WeatherWatch m_weather;
    reactions::Spells m_spells;
    reactions::CalendarSeen m_calendar;
    reactions::FestivalWatch m_festival;
    reactions::AmbientCycle m_ambientCycle;
    reactions::GrowthWatch m_growth;

    std::function<ChannelSet(EyeStyle)> m_styleChannels;
    // The channels of the style last asked for, kept so a frame builds no rig.
    std::optional<EyeStyle> m_channelsStyle;
    ChannelSet m_channels;
};

}
