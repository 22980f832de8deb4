/*
 * Runs the pet's room, where the user feeds, brushes, dresses, plays with and naps the pet. The
 * constructor builds the widgets; load then runs from the event loop, reads the needs and asks for
 * the habits, whose answer fills in the foods and emits loaded. Actions change the needs, the open
 * panel, the nap or the controller's config, and rebuild carries that state into the bars, the
 * covers and a newly filled sheet before layOut places it all. The overlay, brush area and nap
 * cover keep no state of their own: they read the screen's through a reference and call back into
 * it.
 */
#include "pet/panels/pet_room_screen.h"

#include "pet/mind/finds.h"
#include "pet/mind/temper_store.h"
#include "pet/settings/eye_config_controller.h"
#include "pet/ui/eyes_widget.h"
#include "pet/ui/labels.h"
#include "pet/ui/need_bar.h"
#include "pet/ui/pet_title.h"
#include "pet/ui/tile.h"
#include "toolkit/canvas.h"
#include "toolkit/clock.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/enum_names.h"
#include "toolkit/numbers.h"
#include "toolkit/prefs_store.h"
#include "toolkit/random.h"
#include "toolkit/timing_curve.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

// Read once in load; room::isEarned takes the value when an outfit tile is shown or chosen.
constexpr const char* dugOutKey = "hunt.dugOut";
// Where the pet sits: a square of side min(0.62 w, 0.34 h), its centre this far down.
constexpr double petWidthShare = 0.62;
constexpr double petHeightShare = 0.34;
constexpr double petRugShare = 0.15;
// The pet's centre is raised by this share of its own side, measured from the line `petRugShare`
// sets below the floor.
constexpr double petLift = 0.36;
// The thrown treat: it lands this far below the pet's centre, rising this high on the way.
constexpr double mouthDrop = 0.08;
// The arc's height in pixels at its top, halfway along the eased path.
constexpr double tossArc = 90.0;
constexpr double tossFont = 40.0;
constexpr double tossShrink = 0.4;
// The eased progress from which the treat fades out.
constexpr double tossFade = 0.85;
constexpr double tossBox = 22.0;
// The speech bubble's top sits this far above the pet's square, inset from both sides.
constexpr double bubbleAbove = 46.0;
constexpr double bubbleInset = 24.0;
// The brush area's side, as a multiple of the pet's square.
constexpr double brushShare = 1.2;
constexpr int sheetMargin = 12;
// The outfit tiles: their height, the least width that shows a glyph, the room between them.
constexpr int dressTileHeight = 72;
constexpr int dressTileLeast = 40;
constexpr int dressTileSpacing = 2;
constexpr double dressGlyphBand = 31;
constexpr double dressGlyphShare = 0.35;
constexpr int bubbleTickMs = 33;

const QColor sheetColour(0xfa, 0xf7, 0xf2, 0xf2);
const QColor inkColour(0x2b, 0x2f, 0x3a);
const QColor napVeil(0x0b, 0x10, 0x1c, 0xc0);

// Sets the text colour after panelLabel, so it is this ink whatever palette the label came with.
QLabel* label(const QString& text, int pixels, bool bold, QWidget* parent)
{
    QLabel* l = panelLabel(text, pixels, bold, parent);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, inkColour);
    l->setPalette(palette);
    return l;
}

double easeOut(double t)
{
    return easeOutCurve.at(t);
}

}

// The speech bubble and the thrown treat, over the room; takes no touches.
class RoomOverlay : public QWidget {
public:
    explicit RoomOverlay(PetRoomScreen& room)
        : QWidget(&room)
        , m_room(room)
    {
        // layOut raises this widget over the face and the brush area and makes it as large as the
        // room, so without this it would swallow their clicks and drags.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSpeech(painter);
        paintToss(painter);
    }

private:
    void paintSpeech(QPainter& painter)
    {
        if (m_room.m_speech.empty())
            return;
        const QRectF pet = m_room.petBox();
        QFont font = painter.font();
        font.setPixelSize(15);
        painter.setFont(font);
        const QString text = QString::fromStdString(m_room.m_speech);
        const double width = this->width() - 2 * bubbleInset;
        // Measured at the width the text is drawn with, 12 pixels in from each side of the box, so
        // the lines wrap the same way both times.
        const QRectF measured = painter.fontMetrics().boundingRect(
            QRect(0, 0, static_cast<int>(width - 24), 1000), Qt::AlignCenter | Qt::TextWordWrap, text);
        // The 16 is the 8 pixels of padding above and below the text. The top is fixed, so a
        // longer line makes the bubble grow downwards, towards the pet.
        const QRectF box(bubbleInset, pet.top() - bubbleAbove, width, measured.height() + 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 240));
        painter.drawRoundedRect(box, 14, 14);
        painter.setPen(inkColour);
        painter.drawText(box.adjusted(12, 8, -12, -8), Qt::AlignCenter | Qt::TextWordWrap, text);
    }

    void paintToss(QPainter& painter)
    {
        if (!m_room.m_toss)
            return;
        // Runs from 0 to 1 over room::tossMs; position, size and opacity all follow its eased
        // value.
        const double t = m_room.m_tossAnimation.currentValue().toDouble();
        const double k = easeOut(t);
        const QRectF pet = m_room.petBox();
        const QPointF mouth = pet.center() + QPointF(0, mouthDrop * pet.width());
        const QPointF from = m_room.m_toss->from;
        // A straight line from the tile to the mouth, less a sine that is 0 at both ends and 1 at
        // k = 0.5, where the treat is 90 pixels above the line.
        const QPointF at(lerp(from.x(), mouth.x(), k), lerp(from.y(), mouth.y(), k) - tossArc * std::sin(std::numbers::pi * k));
        // From 40 pixels at the start down to 24 at the mouth.
        const double pixels = tossFont * (1 - tossShrink * k);
        // Opaque up to 0.85, then down to 0 at the end: k = 0.925 gives 0.075 / 0.15 = 0.5.
        painter.setOpacity(k > tossFade ? (1 - k) / (1 - tossFade) : 1.0);
        QFont font = painter.font();
        font.setPixelSize(std::max(1, static_cast<int>(pixels)));
        painter.setFont(font);
        painter.drawText(QRectF(at - QPointF(tossBox, tossBox), QSizeF(2 * tossBox + pixels, 2 * tossBox + pixels)),
            Qt::AlignLeft | Qt::AlignTop, m_room.m_toss->glyph);
    }

    PetRoomScreen& m_room;
};

// The square around the pet that takes the brush's drags while the groom panel is open.
class BrushArea : public QWidget {
public:
    explicit BrushArea(PetRoomScreen& room)
        : QWidget(&room)
        , m_room(room)
    {
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The bubbles are kept in the room's coordinates, so the point is mapped there from this
        // widget's own.
        if (event->buttons() & Qt::LeftButton)
            m_room.brush(mapTo(&m_room, event->position().toPoint()));
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Undoes this widget's place in the room, so bubbles kept in room coordinates are drawn
        // where the brush passed.
        painter.translate(-QPointF(pos()));
        m_room.m_bubbles.paint(painter, m_room.now());
    }

private:
    PetRoomScreen& m_room;
};

// The dark cover while the pet naps; a tap anywhere wakes it.
class NapCover : public QWidget {
public:
    explicit NapCover(PetRoomScreen& room)
        : QWidget(&room)
        , m_room(room)
    {
    }

protected:
    void mousePressEvent(QMouseEvent*) override { m_room.wake(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), napVeil);
        QFont font = painter.font();
        font.setPixelSize(15);
        painter.setFont(font);
        painter.setPen(QColor(0xe8, 0xea, 0xf0));
        painter.drawText(QRectF(0, height() - 90, width(), 40), Qt::AlignCenter, QStringLiteral("Shh, napping. Tap to wake it."));
    }

private:
    PetRoomScreen& m_room;
};

PetRoomScreen::PetRoomScreen(EyeConfigController& controller, int days, RoomSources sources, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_days(days)
    , m_sources(std::move(sources))
{
    // Each source left empty gets the real one here, so the rest of the class can call the clock,
    // random, tell and habits without checking. The prefs are different: prefs() looks them up on
    // each call.
    if (!m_sources.clock)
        m_sources.clock = &SystemClock::instance();
    // std::function needs a callable that can be copied; the shared pointer makes all copies draw
    // from one generator.
    if (!m_sources.random)
        m_sources.random = [random = std::make_shared<Random>(Random::unseeded())] { return random->nextDouble(); };
    if (!m_sources.tell)
        m_sources.tell = [](const std::string& method, ValueMap args, std::function<void(bool)> answer) {
            NativeBridge::panelTell(method, std::move(args), std::move(answer));
        };
    if (!m_sources.habits)
        m_sources.habits = [](const std::string& petId, std::function<void(DeskHabits)> answer) {
            NativeBridge::habits(petId, std::move(answer));
        };
    m_colours = RoomColours::of(m_controller.config());

    auto* header = new QWidget(this);
    m_header = header;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(12, 14, 12, 0);
    headerColumn->setSpacing(2);
    m_title = label({}, 22, true, header);
    m_daysLabel = label({}, 13, false, header);
    headerColumn->addWidget(m_title);
    headerColumn->addWidget(m_daysLabel);

    // The order matters: rebuild sets the bars by index, happy first, then full, then clean.
    for (const char* name : { "Happy", "Full", "Clean" })
        m_bars.push_back(new NeedBar(QString::fromLatin1(name), this));

    // These widgets must exist before buildFace, which stacks the face under the brush area and
    // calls layOut, which places every one of them.
    m_brushArea = new BrushArea(*this);
    m_overlay = new RoomOverlay(*this);
    m_sheet = new QFrame(this);
    m_sheet->setObjectName("roomSheet");
    m_sheet->setStyleSheet(QStringLiteral("QFrame#roomSheet { background: rgba(250, 247, 242, 242); border-radius: 18px; }"
                                          "QPushButton { color: #2b2f3a; }"));
    // Becomes the sheet's layout, which rebuildSheet empties and fills again.
    new QVBoxLayout(m_sheet);
    m_napCover = new NapCover(*this);
    m_napCover->hide();

    m_speechTimer.setSingleShot(true);
    connect(&m_speechTimer, &QTimer::timeout, this, [this] {
        m_speech.clear();
        m_overlay->update();
    });
    m_tossAnimation.setStartValue(0.0);
    m_tossAnimation.setEndValue(1.0);
    m_tossAnimation.setDuration(room::tossMs);
    // valueChanged carries a value, so the form of update without arguments has to be named.
    connect(&m_tossAnimation, &QVariantAnimation::valueChanged, m_overlay, qOverload<>(&QWidget::update));
    m_bubbleTicker.setInterval(bubbleTickMs);
    // Ages and repaints the bubbles, then stops itself once none are left; brush starts it again.
    connect(&m_bubbleTicker, &QTimer::timeout, this, [this] {
        m_bubbles.age(now());
        m_brushArea->update();
        if (m_bubbles.bubbles().empty())
            m_bubbleTicker.stop();
    });
    m_napTimer.setSingleShot(true);
    // A nap that runs its full time ends here without the yawn and the line that wake gives.
    connect(&m_napTimer, &QTimer::timeout, this, [this] {
        m_napUntil = 0;
        rebuild();
    });
    connect(&m_controller, &EyeConfigController::changed, this, &PetRoomScreen::settingsChanged);

    resize(420, 820);
    buildFace();
    rebuild();
    // Put off until the event loop runs, so whoever makes the screen can connect to loaded first,
    // even if the habits are answered at once.
    QTimer::singleShot(0, this, &PetRoomScreen::load);
}

PetRoomScreen::~PetRoomScreen()
{
    // Done here because the base class cuts connections only after this class's members are gone,
    // and a change arriving in between would reach them.
    disconnect(&m_controller, nullptr, this, nullptr);
    m_speechTimer.stop();
    m_tossAnimation.stop();
}

std::int64_t PetRoomScreen::now() const
{
    return m_sources.clock->nowMs();
}

double PetRoomScreen::roll()
{
    return m_sources.random();
}

PrefsStore* PetRoomScreen::prefs() const
{
    return m_sources.prefs ? m_sources.prefs : EnginePrefs::store();
}

void PetRoomScreen::stat(const std::string& event, ValueMap params) const
{
    NativeBridge::stat(event, std::move(params));
}

// A failed save is only logged; the needs in memory stay as they are, and the next save writes
// them again.
void PetRoomScreen::save()
{
    if (!m_needs.save(prefs()))
        qWarning("Room: the needs were not saved");
}

void PetRoomScreen::trigger(EyeGesture gesture)
{
    // There is no model until the face hands one over through buildFace's callback, so an early
    // gesture is dropped.
    if (m_model)
        m_model->trigger(gesture);
}

bool PetRoomScreen::isNapping() const
{
    // Zero stands for no nap. The clock is asked as well, so the nap counts as over at its time
    // even if the timer fires late.
    return m_napUntil != 0 && now() < m_napUntil;
}

QString PetRoomScreen::title() const
{
    return QString::fromStdString(shownPetName(m_controller.config().style)) + QStringLiteral("'s room");
}

QString PetRoomScreen::daysText() const
{
    return QString::fromStdString(room::daysLine(m_days));
}

QRectF PetRoomScreen::petBox() const
{
    const double w = width();
    const double h = height();
    // At 420 x 820 the choice is between 260.4 from the width and 278.8 from the height, so the
    // side is 260.4.
    const double s = std::min(petWidthShare * w, petHeightShare * h);
    // The square reaches half its side below its centre, which is lifted by 0.36 of it, so its
    // bottom ends 0.14 of the side below the rug line.
    const QPointF centre(w / 2, RoomPainter::floorShare * h + petRugShare * h - petLift * s);
    return { centre - QPointF(s / 2, s / 2), QSizeF(s, s) };
}

void PetRoomScreen::load()
{
    // The needs are read before the habits are asked for, because the greeting in the answer
    // depends on them.
    m_needs = RoomNeeds::load(prefs());
    const PrefsStore* store = prefs();
    // A missing store or key counts as not dug out.
    m_dugOut = store && store->getBool(dugOutKey).value_or(false);
    // The answer may arrive after the screen is closed; the guarded pointer is then null and the
    // answer is dropped.
    QPointer<PetRoomScreen> self(this);
    m_sources.habits(TemperStore::identity(styleId(m_controller.config().style)), [self](DeskHabits habits) {
        if (!self)
            return;
        self->m_foods = room::foodsOf(Finds::decode(habits.finds, habits.tally));
        self->m_loaded = true;
        self->rebuild();
        self->say(room::helloLine(self->m_needs.at3(self->now())));
        self->stat("room_opened");
        // Emitted last, when the foods, the sheet and the greeting are in place.
        emit self->loaded();
    });
}

void PetRoomScreen::settingsChanged()
{
    m_colours = RoomColours::of(m_controller.config());
    // An empty image no longer matches the window's size, so paintEvent draws the room again in
    // the new colours.
    m_room = QImage();
    // Only a change of outfit replaces the face; for other settings the widget stays.
    if (m_controller.config().outfit != m_outfit)
        buildFace();
    rebuild();
    update();
}

void PetRoomScreen::buildFace()
{
    // Keyed by the outfit: a new outfit is a new face.
    delete m_face;
    // The model came from the face just deleted, so the pointer is cleared until the new face's
    // callback sets it.
    m_model = nullptr;
    // Noted so that settingsChanged can tell whether the outfit differs from the one this face was
    // built with.
    m_outfit = m_controller.config().outfit;
    m_face = new EyesWidget(m_controller.config(), EyesWidget::squareScale, EyeSurface::widget,
        [this](EyesModel& model) { m_model = &model; }, m_sources.face, this);
    // The brush area has to stay above the new face to receive the drags.
    m_face->stackUnder(m_brushArea);
    m_face->show();
    layOut();
}

void PetRoomScreen::say(const std::string& text, int ms)
{
    m_speech = text;
    // Starting a running timer begins it afresh, so a new line gets its full time whatever was
    // left of the last one.
    m_speechTimer.start(ms);
    m_overlay->update();
}

void PetRoomScreen::open(Panel panel)
{
    m_panel = panel;
    if (panel == Panel::groom)
        say("Brush me! Drag over me.");
    rebuild();
}

// Sends the glyph from `from`, a point in the room's coordinates, to the pet's mouth and runs
// `landed` when it arrives. RoomOverlay draws it for as long as `m_toss` is set.
void PetRoomScreen::toss(std::string_view glyph, QPointF from, std::function<void()> landed)
{
    m_toss = Toss { qtext(glyph), from };
    m_tossAnimation.stop();
    // The last toss's handler is still connected; without this its `landed` would run again when
    // the new treat lands.
    disconnect(&m_tossAnimation, &QVariantAnimation::finished, this, nullptr);
    connect(&m_tossAnimation, &QVariantAnimation::finished, this, [this, landed = std::move(landed)] {
        // Cleared before `landed` runs, so the next treat can already be thrown from there.
        m_toss.reset();
        m_overlay->update();
        landed();
    });
    m_tossAnimation.start();
}

// The treat is used up and the bars move at once; the pet's answer, its line, the stat and the
// save wait until the treat lands.
void PetRoomScreen::feed(const Snack& snack, QPointF from)
{
    // Checked before the needs are touched, so a tap while a treat is in the air does not use up
    // another.
    if (m_toss)
        return;
    if (!m_needs.feed(now())) {
        say("That's today's treats. More tomorrow!");
        return;
    }
    rebuild();
    // The snack is captured by value, since the tile it came from is removed by the rebuild above,
    // long before the treat lands.
    toss(snack.glyph, from, [this, snack] {
        trigger(snack.answer);
        say(std::string(snack.line));
        stat("room_fed", ValueMap { { "snack", std::string(snack.id) } });
        save();
    });
}

// Works like feed, but the limit is once a day for each find instead of a number of treats.
void PetRoomScreen::share(const std::string& findId, QPointF from)
{
    if (m_toss)
        return;
    if (!m_needs.share(findId, now())) {
        say(room::hadTodayLine(findId));
        return;
    }
    rebuild();
    toss(findById(findId).emoji, from, [this, findId] {
        trigger(EyeGesture::starryEyed);
        say(room::ownFindLine(findId));
        stat("room_shared", ValueMap { { "find", findId } });
        save();
    });
}

// Called for each mouse move of a drag: it adds a bubble every time, and every
// room::strokesPerGroom moves count as one groom.
void PetRoomScreen::brush(QPointF at)
{
    m_bubbles.age(now());
    // Taken one by one, so the random source is drawn in a fixed order: x, y, then size.
    const double dx = roll();
    const double dy = roll();
    const double size = roll();
    m_bubbles.add(at, now(), BrushBubbles::Rolls { dx, dy, size });
    if (!m_bubbleTicker.isActive())
        m_bubbleTicker.start();
    if (++m_strokes >= room::strokesPerGroom) {
        m_strokes = 0;
        // Levels before and after are compared so that the cheer comes only on the groom that
        // reaches full. From 0.9 to 1.0 it cheers; a pet already at 1.0 gets at most the chance of
        // a content look.
        const double before = m_needs.at3(now()).clean;
        m_needs.groom(now());
        if (before < 1.0 && m_needs.at3(now()).clean >= 1.0) {
            trigger(EyeGesture::happy);
            say("Squeaky clean!");
            stat("room_groomed");
        } else if (roll() < room::contentChance) {
            trigger(EyeGesture::content);
        }
        // Saved once for each groom, not for each mouse move.
        save();
    }
    rebuild();
}

void PetRoomScreen::play()
{
    if (m_model)
        m_model->playPeekaboo();
    m_needs.play(now());
    say("Peekaboo!");
    stat("room_played");
    save();
    rebuild();
}

void PetRoomScreen::nap()
{
    // Set before rebuild, which asks isNapping whether to show the cover and hide the sheet.
    m_napUntil = now() + room::napMs;
    if (m_model)
        m_model->dreamNow();
    // The line stays for the whole nap instead of the usual time.
    say("Zzz…", room::napMs);
    stat("room_nap");
    m_napTimer.start(room::napMs);
    rebuild();
}

void PetRoomScreen::wake()
{
    m_napUntil = 0;
    // Otherwise the timer would still fire at the old time and cut short a nap begun since.
    m_napTimer.stop();
    trigger(EyeGesture::yawn);
    say("Mm? I'm up.");
    rebuild();
}

void PetRoomScreen::choose(const OutfitTile& tile)
{
    // A locked tile changes nothing; at most it says its hint. A tile without an outfit takes the
    // clothes off, and its name is the empty string.
    if (!room::isEarned(tile, m_days, m_dugOut)) {
        if (tile.outfit)
            if (const std::optional<std::string_view> hint = outfitHint(*tile.outfit))
                say(std::string(*hint));
        return;
    }
    const std::string name = tile.outfit ? std::string(enumName(*tile.outfit)) : std::string();
    // Copied before the update, because tellOutfit needs the old name to go back to.
    const std::string before = m_controller.config().outfit;
    EyeConfig next = m_controller.config();
    next.outfit = name;
    // The update comes before the gesture: a new outfit makes settingsChanged build a new face,
    // and a gesture given to the old one would be lost with it.
    m_controller.update(next);
    if (tile.outfit) {
        trigger(EyeGesture::cheeky);
        say("How do I look?");
        stat("room_dressed", ValueMap { { "outfit", name } });
    }
    // The change shows here at once; the desk is told afterwards and may still refuse it.
    tellOutfit(name, before);
}

void PetRoomScreen::tellOutfit(const std::string& name, const std::string& before)
{
    QPointer<PetRoomScreen> self(this);
    EyeConfigController* controller = &m_controller;
    // The order of the tests counts: the controller is a plain pointer, read only once `self` is
    // known to be alive. If A and then B are chosen and A is refused late, the config already says
    // B, so nothing goes back.
    m_sources.tell("outfit", ValueMap { { "outfit", name } }, [self, controller, name, before](bool told) {
        // The desk kept its outfit: so does the panel, unless another was chosen since.
        if (told || !self || controller->config().outfit != name)
            return;
        qWarning("Room: the desk was not told of the outfit; it goes back");
        EyeConfig back = controller->config();
        back.outfit = before;
        // Goes through the controller like any other change, so settingsChanged gives the pet its
        // former look. The desk is not told again.
        controller->update(back);
        self->say("Hmm, that didn't stick. Try again?");
    });
}

// ---- Building the view ----

void PetRoomScreen::rebuild()
{
    m_title->setText(title());
    m_daysLabel->setText(daysText());
    // One reading of the clock serves all three bars, so they show the same moment.
    const std::int64_t t = now();
    const RoomNeeds::Levels levels = m_needs.at3(t);
    m_bars[0]->setValue(m_needs.happy(t));
    m_bars[1]->setValue(levels.full);
    m_bars[2]->setValue(levels.clean);
    const bool napping = isNapping();
    m_napCover->setVisible(napping);
    m_brushArea->setVisible(m_panel == Panel::groom && !napping);
    // The face lets the mouse through while the brush area or the nap cover is in use.
    if (m_face)
        m_face->setAttribute(Qt::WA_TransparentForMouseEvents, m_panel == Panel::groom || napping);
    // Filled before layOut, which takes the sheet's height from its contents.
    rebuildSheet();
    m_sheet->setVisible(!napping);
    layOut();
    m_overlay->update();
}

void PetRoomScreen::rebuildSheet()
{
    QLayout* column = m_sheet->layout();
    // takeAt hands over the item but not its widget, so each is disposed of separately.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // It may be the button whose click is being handled: gone from sight now,
            // deleted once the click is over.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The old tiles are waiting to be deleted, so their pointers must not stay in the list.
    m_tiles.clear();
    switch (m_panel) {
    case Panel::dock:
        fillDock();
        break;
    case Panel::feed:
        fillFeed();
        break;
    case Panel::groom:
        fillGroom();
        break;
    case Panel::dress:
        fillDress();
        break;
    }
    // Widgets added to a shown sheet show only later; the sheet measures them now.
    for (int i = 0; i < column->count(); ++i)
        if (QWidget* widget = column->itemAt(i)->widget())
            widget->show();
}

// Builds the heading row with its Done button, which leads back to the dock; the caller adds the
// row to the sheet's layout.
QWidget* PetRoomScreen::sheetHeader(const QString& heading, const QString& subtitle)
{
    auto* row = new QWidget(m_sheet);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(label(heading, 16, true, row));
    texts->addWidget(label(subtitle, 12, false, row));
    line->addLayout(texts, 1);
    auto* done = new QPushButton(QStringLiteral("Done"), row);
    connect(done, &QPushButton::clicked, this, [this] { open(Panel::dock); });
    line->addWidget(done, 0, Qt::AlignTop);
    return row;
}

void PetRoomScreen::fillDock()
{
    auto* row = new QWidget(m_sheet);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    struct Action {
        const char* glyph;
        const char* name;
        std::function<void()> run;
    };
    const std::array<Action, 5> actions { {
        { "🍪", "Feed", [this] { open(Panel::feed); } },
        { "🫧", "Groom", [this] { open(Panel::groom); } },
        { "🎀", "Dress up", [this] { open(Panel::dress); } },
        { "🙈", "Play", [this] { play(); } },
        { "💤", "Nap", [this] { nap(); } },
    } };
    for (const Action& action : actions) {
        auto* tile = new Tile(QString::fromUtf8(action.glyph), QString::fromUtf8(action.name), row);
        tile->setFixedSize(64, 70);
        // connect keeps its own copy of the function, so the local array may go when this method
        // returns.
        connect(tile, &Tile::clicked, this, action.run);
        line->addWidget(tile);
    }
    m_sheet->layout()->addWidget(row);
}

void PetRoomScreen::fillFeed()
{
    // With no treats left the tiles are only dimmed and can still be tapped; feed then says why
    // nothing happens.
    const int left = m_needs.treatsLeft(now());
    m_sheet->layout()->addWidget(sheetHeader(QStringLiteral("Snack time"), QString::fromStdString(room::treatsLine(left))));
    auto* snacks = new QWidget(m_sheet);
    auto* line = new QHBoxLayout(snacks);
    line->setContentsMargins(0, 0, 0, 0);
    for (const Snack& snack : room::snacks) {
        auto* tile = new Tile(qtext(snack.glyph), qtext(snack.label), snacks);
        tile->setFixedSize(64, 70);
        tile->setDim(left > 0 ? 1.0 : 0.4);
        // The start point is worked out at the click, when the tile has its final place, and
        // before feed's rebuild takes the tile away.
        connect(tile, &Tile::clicked, this, [this, tile, snack] { feed(snack, tile->mapTo(this, tile->rect().center())); });
        line->addWidget(tile);
        m_tiles.push_back(tile);
    }
    m_sheet->layout()->addWidget(snacks);
    // Also the case until the habits have been answered: the sheet then ends after the snacks.
    if (m_foods.empty())
        return;
    auto* divider = new QFrame(m_sheet);
    divider->setFrameShape(QFrame::HLine);
    m_sheet->layout()->addWidget(divider);
    m_sheet->layout()->addWidget(label(QStringLiteral("From its finds · once a day each"), 12, false, m_sheet));
    auto* finds = new QWidget(m_sheet);
    auto* findLine = new QHBoxLayout(finds);
    findLine->setContentsMargins(0, 0, 0, 0);
    for (const std::string& id : m_foods) {
        const bool had = m_needs.sharedToday(id, now());
        auto* tile = new Tile(qtext(findById(id).emoji),
            had ? QStringLiteral("Had today") : QString::fromStdString(findLabel(id)), finds);
        tile->setFixedSize(64, 70);
        tile->setDim(had ? 0.35 : 1.0);
        connect(tile, &Tile::clicked, this, [this, tile, id] { share(id, tile->mapTo(this, tile->rect().center())); });
        findLine->addWidget(tile);
        m_tiles.push_back(tile);
    }
    // Takes up the spare width, so a few finds stay together at the left.
    findLine->addStretch(1);
    m_sheet->layout()->addWidget(finds);
}

void PetRoomScreen::fillGroom()
{
    const bool clean = m_needs.at3(now()).clean >= 1.0;
    m_sheet->layout()->addWidget(sheetHeader(
        QStringLiteral("Brushing"), clean ? QStringLiteral("Squeaky clean") : QStringLiteral("Drag the brush over it")));
}

void PetRoomScreen::fillDress()
{
    m_sheet->layout()->addWidget(
        sheetHeader(QStringLiteral("Dress up"), QStringLiteral("It wears it everywhere, the floating pet too")));
    auto* row = new QWidget(m_sheet);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(dressTileSpacing);
    // Kept as a reference because the mark below compares addresses; wornTile has to give an
    // element of room::outfitTiles itself.
    const OutfitTile& worn = room::wornTile(m_controller.config().outfit);
    for (const OutfitTile& outfit : room::outfitTiles) {
        const bool earned = room::isEarned(outfit, m_days, m_dugOut);
        // A locked outfit shows how to earn it in place of its name, or nothing if it has no hint.
        const QString caption = earned || !outfit.outfit ? QString::fromStdString(room::tileLabel(outfit))
                                                         : qtext(outfitHint(*outfit.outfit).value_or(""));
        auto* tile = new Tile(earned ? qtext(outfit.glyph) : QStringLiteral("🔒"), caption, row);
        tile->setGlyphShare(dressGlyphShare);
        tile->setCaptionPixels(9);
        // A lock's hint takes the room it needs for two lines, and the row shares the rest.
        tile->setFixedHeight(dressTileHeight);
        tile->setGlyphBand(dressGlyphBand);
        // At least 40 pixels, and more when the caption needs it to fit on two lines.
        tile->setMinimumWidth(std::max(dressTileLeast, tile->widthForCaption(2)));
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tile->setDim(earned ? 1.0 : 0.45);
        tile->setMarked(&outfit == &worn);
        // The reference is to the element of room::outfitTiles, not to a copy local to the loop,
        // so it can still be used at the click.
        connect(tile, &Tile::clicked, this, [this, &outfit] { choose(outfit); });
        line->addWidget(tile);
        m_tiles.push_back(tile);
    }
    m_sheet->layout()->addWidget(row);
    m_sheet->layout()->addWidget(label(QStringLiteral("Locked ones are earned, never bought."), 12, false, m_sheet));
}

std::vector<Tile*> PetRoomScreen::tiles() const
{
    // The pointers are good only until the next rebuildSheet. The dock and groom panels add no
    // tiles, so the list is empty there.
    return m_tiles;
}

// Places every child from the room's size and then sets their stacking. It runs after each
// rebuild, new face and resize.
void PetRoomScreen::layOut()
{
    const int w = width();
    const int h = height();
    m_header->setGeometry(0, 0, w, 70);
    // 16 pixels at each side and two gaps of 12: a width of 420 gives 364 / 3 = 121, with the bars
    // starting at 16, 149 and 282.
    const int barWidth = (w - 32 - 2 * 12) / 3;
    for (std::size_t i = 0; i < m_bars.size(); ++i)
        m_bars[i]->setGeometry(16 + static_cast<int>(i) * (barWidth + 12), 74, barWidth, 34);
    const QRectF pet = petBox();
    // The face's box reaches past the pet's square, so the limbs and props are not cut off.
    if (m_face)
        m_face->setGeometry(EyesWidget::boxAround(pet).toAlignedRect());
    const double brushSide = brushShare * pet.width();
    m_brushArea->setGeometry(
        QRectF(pet.center() - QPointF(brushSide / 2, brushSide / 2), QSizeF(brushSide, brushSide)).toAlignedRect());
    m_overlay->setGeometry(rect());
    m_napCover->setGeometry(rect());
    // The width is fixed first, so adjustSize finds the height for it; the sheet then stands 12
    // pixels above the bottom edge.
    m_sheet->setFixedWidth(w - 2 * sheetMargin);
    m_sheet->adjustSize();
    m_sheet->move(sheetMargin, h - sheetMargin - m_sheet->height());
    // Each raise goes above the last: the overlay over the face and brush area, the sheet over the
    // overlay, and the nap cover over everything, so that a tap anywhere reaches it.
    m_overlay->raise();
    m_sheet->raise();
    m_napCover->raise();
}

void PetRoomScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void PetRoomScreen::paintEvent(QPaintEvent*)
{
    // The room changes only with the window's size and the pet's colours.
    if (m_room.size() != size()) {
        // Drawn once into an image and only copied after that, so the frequent repaints for
        // bubbles and treats do not draw the room again.
        m_room = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&m_room);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(painter);
        RoomPainter::paint(canvas, QSizeF(size()), m_colours);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_room);
}

}
