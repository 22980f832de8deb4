/*
 * Draws a friend's garden and runs the dig in it, from the tap on a cell to the find or hint that
 * comes out. HuntScreen holds the state; the garden, its overlay and the labels only read it and
 * are refreshed through rebuild, groundChanged and placePet. Opening runs load, bury, perhaps a
 * second load, then finishLoad. A tap sends the request and starts the walk together, and afterDig
 * waits until both the answer and the digging animation are there before reveal shows the result.
 * Progress comes from four animations running from 0 to 1, which the painting code reads directly.
 */
#include "pet/panels/hunt_screen.h"

#include "pet/host_link/native_bridge.h"
#include "pet/panels/hunt_painters.h"
#include "pet/ui/labels.h"
#include "pet/ui/spinner.h"
#include "pet/ui/style_gallery.h"
#include "toolkit/canvas.h"
#include "toolkit/clock.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/prefs_store.h"
#include "toolkit/timing_curve.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace pemmo {

namespace {

constexpr const char* dugOutKey = "hunt.dugOut";
// Corner radius in pixels of the mask that rounds the garden.
constexpr double gardenRadius = 20.0;
// Font sizes as shares of the cell side: in a 50 pixel cell a find is 21 pixels and a hint 14.
constexpr double findGlyphShare = 0.42;
constexpr double hintGlyphShare = 0.28;
constexpr double hintInset = 0.02;
constexpr double faintShovel = 0.22;
constexpr int speechFadeMs = 200;
constexpr int pageMargin = 16;

// The glyph a dug cell shows: a find's, or the hint's.
std::optional<std::pair<QString, bool>> cellGlyph(const std::string& result)
{
    // The find's id follows the five characters of the prefix. An id isFindId refuses gives no
    // glyph, so findById is never asked for it and the cell shows as a bare hole.
    if (result.rfind("find:", 0) == 0) {
        const std::string id = result.substr(5);
        if (!isFindId(id))
            return std::nullopt;
        // The flag is true for a find, drawn large in the middle, and false for a hint, drawn
        // small in the corner.
        return std::make_pair(qtext(findById(id).emoji), true);
    }
    if (result == "hot")
        return std::make_pair(QStringLiteral("🔥"), false);
    if (result == "warm")
        return std::make_pair(QStringLiteral("♨️"), false);
    if (result == "cold")
        return std::make_pair(QStringLiteral("🧊"), false);
    return std::nullopt;
}

}

// The lambdas keep a reference to the client, so it must outlive the sources and the screen that
// holds them. The desk call, clock and preferences stay unset here; HuntScreen fills those in
// itself.
HuntSources HuntSources::of(Hunt& hunt)
{
    HuntSources sources;
    sources.load = [&hunt](const std::vector<std::string>& have, std::function<void(const std::optional<HuntState>&)> done) {
        hunt.load(have, std::move(done));
    };
    sources.dig = [&hunt](const std::string& from, int cell, const std::vector<std::string>& have,
                      std::function<void(Result<DigResult>)> done) { hunt.dig(from, cell, have, std::move(done)); };
    sources.bury = [&hunt](const Hunt::FindCounts& counts, const std::string& styleId,
                       std::function<void(std::vector<std::string>)> done) {
        hunt.buryForFriends(counts, styleId, std::move(done));
    };
    sources.state = [&hunt] { return hunt.state(); };
    return sources;
}

// Four shovels: the digs left today at full strength, the rest faint.
class ShovelRow : public QWidget {
public:
    explicit ShovelRow(QWidget* parent)
        : QWidget(parent)
    {
        // One column of 22 pixels per shovel, with centres at 11, 33, 55 and 77. The width is for
        // four, so it has to agree with hunt::findsPerPatch, which the painting loop counts to.
        setFixedSize(4 * 22, 24);
    }

    void setLeft(std::int64_t left)
    {
        m_left = left;
        setAccessibleName(QString::number(left) + QStringLiteral(" digs left today"));
        update();
    }

    // The index starts at 0: with 3 digs left, shovels 0 to 2 are opaque and shovel 3 is faint.
    // With none left all are faint.
    [[nodiscard]] double opacityOf(int index) const { return index < m_left ? 1.0 : faintShovel; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(painter);
        for (int i = 0; i < hunt::findsPerPatch; ++i) {
            // The opacity goes on a layer, so the shovel fades as one picture instead of stroke by
            // stroke.
            canvas.saveLayer(std::nullopt, opacityOf(i));
            gardenpaint::shovel(canvas, QPointF(i * 22 + 11, 12), 20, -0.5);
            canvas.restore();
        }
    }

private:
    std::int64_t m_left = 0;
};

// The empty card's shovel, 40 points.
class BigShovel : public QWidget {
public:
    explicit BigShovel(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(painter);
        gardenpaint::shovel(canvas, QPointF(24, 24), 40, -0.5);
    }
};

// Over the pet: the dirt thrown up, the find popping out and the confetti.
class GardenOverlay : public QWidget {
public:
    explicit GardenOverlay(HuntScreen& screen, QWidget* parent)
        : QWidget(parent)
        , m_screen(screen)
    {
        // The overlay covers the whole garden, so presses must pass through it to the garden,
        // which turns them into cells.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    HuntScreen& m_screen;
};

// The garden: lawn, mounds and what was found, the pet walking and digging, and the
// overlays; a tap picks a cell.
class HuntGarden : public QWidget {
public:
    explicit HuntGarden(HuntScreen& screen, QWidget* parent)
        : QWidget(parent)
        , m_screen(screen)
    {
        // The callback leaves the face's model in the screen, where tap and reveal trigger
        // gestures on it. Until it has run m_model is null, which is why both test it first.
        m_face = new EyesWidget(screen.m_config, EyesWidget::squareScale, EyeSurface::widget,
            [&screen](EyesModel& model) { screen.m_model = &model; }, screen.m_sources.face, this);
        m_face->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Made after the face, so it stacks above it: dirt, find and confetti are drawn over the
        // pet.
        m_overlay = new GardenOverlay(screen, this);
    }

    // Worked out from the current width on each call, so nothing goes stale on a resize. The
    // overlay builds its own from its width, which resizeEvent keeps equal to the garden's.
    [[nodiscard]] GardenGeometry geometry() const { return GardenGeometry { static_cast<double>(width()) }; }

    QSize sizeHint() const override { return { width(), static_cast<int>(std::ceil(geometry().height())) }; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // Rounded up, so that a fraction of a pixel is not cut off the bottom.
        return static_cast<int>(std::ceil(GardenGeometry { static_cast<double>(w) }.height()));
    }

    // Puts the pet where the walk and the dig say.
    void placePet()
    {
        const GardenGeometry g = geometry();
        std::optional<double> walk;
        // A walk is passed while the animation runs or its value is below 1. Before the first walk
        // that value is 0 and both cells are home. After a finished walk it stays at 1, so petPose
        // gets no walk and goes by m_cell.
        if (m_screen.m_walk.state() == QAbstractAnimation::Running || m_screen.m_walk.currentValue().toDouble() < 1.0)
            walk = m_screen.m_walk.currentValue().toDouble();
        std::optional<double> dig;
        // Unlike the walk, a dig counts only while it runs; the value 1 it leaves behind must not
        // keep the pet in its digging pose.
        if (m_screen.m_dig.state() == QAbstractAnimation::Running)
            dig = m_screen.m_dig.currentValue().toDouble();
        const hunt::PetPose pose = hunt::petPose(g, m_screen.m_fromCell, m_screen.m_cell, walk, dig);
        const double side = g.petSide();
        // Squashed about its bottom centre while digging.
        const double across = 1 + 0.06 * pose.bob;
        const double up = 1 - 0.1 * pose.bob;
        // With a side of 100 and a bob of 1 the box is 106 wide and 90 high, moved 3 left and 10
        // down, so its bottom edge stays where it was.
        const QRectF square(pose.topLeft.x() + side * (1 - across) / 2, pose.topLeft.y() + side * (1 - up),
            side * across, side * up);
        // Only the centre of that box is used; the face keeps its full side. In the same example
        // the centre goes from 50 to 55 down, so the pet dips by 5 and does not change size.
        // Aligning rounds outwards to whole pixels.
        m_face->setGeometry(EyesWidget::boxAround(QRectF(square.center() - QPointF(side / 2, side / 2), QSizeF(side, side)))
                                .toAlignedRect());
        // The dirt follows the dig's progress, and m_dig reports its steps to this method alone,
        // so the overlay has to be repainted from here.
        m_overlay->update();
    }

    // The ground changed: what was dug, or the cell being dug.
    void groundChanged()
    {
        // A real key holds at least its separators, so an empty one never matches and the next
        // paint draws the ground anew.
        m_groundKey.clear();
        update();
    }

    GardenOverlay* overlay() const { return m_overlay; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        QPainterPath corners;
        corners.addRoundedRect(QRectF(rect()), gardenRadius, gardenRadius);
        // The mask clips the face and the overlay as well as the lawn, and presses outside the
        // rounded corners do not reach the garden.
        setMask(QRegion(corners.toFillPolygon().toPolygon()));
        m_overlay->setGeometry(rect());
        m_groundKey.clear();
        placePet();
        // As tall as its width makes it; set once the layout that gave the width is done.
        QTimer::singleShot(0, this, [this] {
            // Setting the height causes another resize, which posts this check again; it then
            // finds the height right and stops. The timer is tied to the garden, so it does not
            // fire once the garden is gone.
            if (const int tall = heightForWidth(width()); height() != tall)
                setFixedHeight(tall);
        });
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // A press that falls on no cell is ignored. Whether the cell may be dug is for tap to
        // decide.
        if (const std::optional<int> cell = geometry().cellAt(event->position()))
            m_screen.tap(*cell);
    }

    void paintEvent(QPaintEvent*) override
    {
        // The lawn and the mounds are drawn again only when the ground changes.
        const std::string key = groundKey();
        // The pet's moves cause many repaints, and those reuse the image. The size is compared
        // too, since the key holds the width but not the height.
        if (key != m_groundKey || m_ground.size() != size()) {
            m_groundKey = key;
            paintGround();
        }
        QPainter painter(this);
        painter.drawImage(0, 0, m_ground);
    }

private:
    std::string groundKey() const
    {
        // Holds what the ground's look depends on besides the height: the width, the cell being
        // dug (-1 for none) and the dug cells with their results. A garden 360 wide with a hot
        // hint in cell 7 gives "360|-1|7hot,". Anything new that paintGround reads from the screen
        // belongs in here too.
        std::string key = std::to_string(width()) + "|" + std::to_string(m_screen.m_digging) + "|";
        if (const HuntPatch* patch = m_screen.patch())
            for (const auto& [cell, result] : patch->dug)
                key += std::to_string(cell) + result + ",";
        return key;
    }

    void paintGround()
    {
        m_ground = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        m_ground.fill(Qt::transparent);
        QPainter painter(&m_ground);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(painter);
        const GardenGeometry g = geometry();
        const double s = g.cell();
        gardenpaint::grass(canvas, QSizeF(size()), s);
        const HuntPatch* patch = m_screen.patch();
        for (int cell = 0; cell < GardenGeometry::cellCount; ++cell) {
            const QRectF box = g.boxOf(cell);
            // Without a patch this is an empty iterator. It is neither compared nor followed,
            // because isDug tests the patch first.
            const auto found = patch ? patch->dug.find(cell) : std::map<int, std::string>::const_iterator {};
            const bool isDug = patch && found != patch->dug.end();
            canvas.save();
            canvas.translate(box.topLeft());
            // The cell being dug opens as soon as digging starts, before the answer is known. If
            // the dig fails, m_digging goes back to -1 and the mound returns.
            gardenpaint::mound(canvas, s, isDug || cell == m_screen.m_digging, cell);
            canvas.restore();
            if (!isDug)
                continue;
            if (const auto glyph = cellGlyph(found->second)) {
                if (glyph->second) {
                    gardenpaint::glyph(canvas, glyph->first, box.center(), findGlyphShare * s);
                } else {
                    const double pixels = hintGlyphShare * s;
                    // The hint sits in the bottom right corner. In a 50 pixel cell the inset is 1
                    // and half the glyph 7, so its centre lies 8 pixels in from both edges.
                    const QPointF corner = box.bottomRight() - QPointF(hintInset * s, hintInset * s);
                    gardenpaint::glyph(canvas, glyph->first, corner - QPointF(pixels / 2, pixels / 2), pixels);
                }
            }
        }
    }

    HuntScreen& m_screen;
    EyesWidget* m_face = nullptr;
    GardenOverlay* m_overlay = nullptr;
    QImage m_ground;
    std::string m_groundKey;
};

void GardenOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    const GardenGeometry g { static_cast<double>(width()) };
    const double s = g.cell();
    // Tested by the cell and not by the animation's state, so the dirt stays at its last step
    // while a slow answer is still awaited.
    if (m_screen.m_digging >= 0)
        gardenpaint::dirt(canvas, g.centreOf(m_screen.m_digging), s, m_screen.m_dig.currentValue().toDouble());
    if (m_screen.m_pop.state() == QAbstractAnimation::Running && m_screen.m_popCell >= 0 && !m_screen.m_popGlyph.isEmpty()) {
        const double v = m_screen.m_pop.currentValue().toDouble();
        // The rise is over at v = 0.625, where 1.6 * v reaches 1; the rest of the time the find
        // hangs in place. The curve runs a little past 1 before it settles.
        const double k = easeOutBack(std::min(1.0, 1.6 * v));
        // The box grows from 0.6 of a cell to 1.1.
        const double b = s * (0.6 + 0.5 * k);
        const QPointF centre = g.centreOf(m_screen.m_popCell);
        // Centred on the cell at first, then lifted with k, to end with its centre 0.9 of a cell
        // higher.
        const QPointF topLeft(centre.x() - b / 2, centre.y() - b / 2 - k * s * 0.9);
        canvas.save();
        // The sparkle is drawn from the box's own corner, the glyph below in garden coordinates,
        // so the shift is undone between them.
        canvas.translate(topLeft);
        gardenpaint::sparkle(canvas, b, v);
        canvas.restore();
        // Opaque up to 0.8, then fading over the last fifth: at v = 0.9 the opacity is 0.5.
        canvas.saveLayer(std::nullopt, v > 0.8 ? (1 - v) / 0.2 : 1.0);
        gardenpaint::glyph(canvas, m_screen.m_popGlyph, topLeft + QPointF(b / 2, b / 2), 0.8 * b);
        canvas.restore();
    }
    if (m_screen.m_confetti.state() == QAbstractAnimation::Running)
        gardenpaint::confetti(canvas, QSizeF(size()), m_screen.m_confetti.currentValue().toDouble());
}

// ---- The screen ----

HuntScreen::HuntScreen(EyeConfig config, const Finds& finds, HuntSources sources, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
    , m_sources(std::move(sources))
{
    // Gaps in the sources are filled before any child is built, so later code can call the clock
    // and the desk without testing them.
    if (!m_sources.clock)
        m_sources.clock = &SystemClock::instance();
    if (!m_sources.found)
        m_sources.found = [](const std::string& styleId, const std::string& findId) {
            NativeBridge::huntFind(styleId, findId, [](bool) { });
        };
    // m_have answers whether a find is new, m_mine how many of it the pet owns. reveal has to keep
    // the two in step.
    for (const FindTally& tally : finds.tally()) {
        m_have.insert(tally.id);
        m_mine[tally.id] = tally.count;
    }
    // All four are plain progress values; run sets their lengths at each start.
    for (QVariantAnimation* animation : { &m_walk, &m_dig, &m_pop, &m_confetti }) {
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
    }
    m_walk.setCurrentTime(0);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);
    auto* page = new QWidget(m_scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(pageMargin, 12, pageMargin, pageMargin);
    column->setSpacing(12);
    column->addWidget(panelLabel(QStringLiteral("Treasure hunt"), 20, true, page));

    m_spinner = new Spinner(page);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);

    m_picker = new QWidget(page);
    new QHBoxLayout(m_picker);
    m_picker->layout()->setContentsMargins(0, 0, 0, 0);
    auto* pickerScroll = new QScrollArea(page);
    // The scroll area puts the picker inside its viewport. The picker's grandparent is therefore
    // the scroll area, which pickerChips and rebuildPicker rely on to show, hide and test it.
    pickerScroll->setWidget(m_picker);
    pickerScroll->setWidgetResizable(true);
    pickerScroll->setFrameShape(QFrame::NoFrame);
    pickerScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pickerScroll->setFixedHeight(44);
    pickerScroll->setObjectName("pickerScroll");
    column->addWidget(pickerScroll);

    m_empty = new QWidget(page);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addWidget(new BigShovel(m_empty), 0, Qt::AlignHCenter);
    auto* nothing = panelLabel(QStringLiteral("Nothing to dig yet"), 16, true, m_empty);
    nothing->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(nothing);
    m_emptyText = panelLabel({}, 13, false, m_empty);
    m_emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyText);
    column->addWidget(m_empty);

    m_header = new QWidget(page);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    m_headerFace = new QWidget(m_header);
    m_headerFace->setFixedSize(40, 40);
    new QVBoxLayout(m_headerFace);
    m_headerFace->layout()->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(m_headerFace);
    auto* headerTexts = new QVBoxLayout;
    m_headerTitle = panelLabel({}, 16, true, m_header);
    m_headerLine = panelLabel({}, 12, false, m_header);
    headerTexts->addWidget(m_headerTitle);
    headerTexts->addWidget(m_headerLine);
    headerRow->addLayout(headerTexts, 1);
    m_shovels = new ShovelRow(m_header);
    headerRow->addWidget(m_shovels);
    column->addWidget(m_header);

    // The garden reads the screen's config and face sources while it is being built, so those
    // members must be set by now.
    m_garden = new HuntGarden(*this, page);
    // The layout gives the garden its width only; its height is fixed in its own resizeEvent.
    m_garden->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_garden);

    m_speechLabel = panelLabel({}, 15, false, page);
    m_speechLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_speechLabel->setAlignment(Qt::AlignCenter);
    // The label owns the effect, and setSpeech animates its opacity.
    m_speechLabel->setGraphicsEffect(new QGraphicsOpacityEffect(m_speechLabel));
    column->addWidget(m_speechLabel);
    m_buriedLabel = panelLabel({}, 12, false, page);
    column->addWidget(m_buriedLabel);
    column->addStretch(1);
    m_scroll->setWidget(page);

    // Walk and dig move the pet, and placePet refreshes the overlay as well. Pop and confetti
    // leave the pet alone and repaint only the overlay.
    connect(&m_walk, &QVariantAnimation::valueChanged, m_garden, [this] { m_garden->placePet(); });
    connect(&m_dig, &QVariantAnimation::valueChanged, m_garden, [this] { m_garden->placePet(); });
    connect(&m_pop, &QVariantAnimation::valueChanged, m_garden->overlay(), qOverload<>(&QWidget::update));
    connect(&m_confetti, &QVariantAnimation::valueChanged, m_garden->overlay(), qOverload<>(&QWidget::update));
    resize(420, 820);
    rebuild();
    // Loading waits for the event loop, so whoever builds the screen can connect to loaded()
    // before it is emitted, even if the sources answer at once.
    QTimer::singleShot(0, this, &HuntScreen::load);
}

HuntScreen::~HuntScreen()
{
    for (QVariantAnimation* animation : { &m_walk, &m_dig, &m_pop, &m_confetti }) {
        // Disconnected before stopping, so that no step or end of an animation calls into a screen
        // that is being taken apart.
        animation->disconnect();
        animation->stop();
    }
}

std::int64_t HuntScreen::now() const
{
    return m_sources.clock->nowMs();
}

PrefsStore* HuntScreen::prefs() const
{
    // May be null when neither store exists; reveal tests for it.
    return m_sources.prefs ? m_sources.prefs : EnginePrefs::store();
}

void HuntScreen::stat(const std::string& event, ValueMap params) const
{
    NativeBridge::stat(event, std::move(params));
}

std::vector<std::string> HuntScreen::haveList() const
{
    // Sorted and without duplicates, as it comes from a set.
    return { m_have.begin(), m_have.end() };
}

std::int64_t HuntScreen::digsLeft() const
{
    return m_state ? m_state->digsLeft : 0;
}

std::vector<HuntPatch> HuntScreen::openPatches() const
{
    return m_state ? m_state->open() : std::vector<HuntPatch> {};
}

const HuntPatch* HuntScreen::patch() const
{
    // The result points into m_state, so it holds only until the state is replaced by a load or a
    // finished dig. It is null before a state has come, with nothing selected, or when the chosen
    // owner has no patch in the state.
    if (!m_state || !m_selected)
        return nullptr;
    for (const HuntPatch& p : m_state->patches)
        if (p.from == *m_selected)
            return &p;
    return nullptr;
}

QWidget* HuntScreen::garden() const
{
    return m_garden;
}

int HuntScreen::walkDurationMs() const
{
    // m_walkMs is kept before scaling, so the figure does not depend on timeScale.
    return m_walk.state() == QAbstractAnimation::Running ? m_walkMs : 0;
}

void HuntScreen::run(QVariantAnimation& animation, int ms, std::function<void()> done)
{
    animation.stop();
    // Takes off the callback of an earlier run, which would otherwise be called again at the end
    // of this one. The valueChanged connections stay.
    disconnect(&animation, &QVariantAnimation::finished, this, nullptr);
    // At least 1 ms: 200 ms at a scale of 0.001 would round to 0. The length then still passes
    // through the event loop instead of ending inside start().
    animation.setDuration(std::max(1, static_cast<int>(std::lround(ms * m_sources.timeScale))));
    if (done)
        connect(&animation, &QVariantAnimation::finished, this, std::move(done));
    animation.start();
}

void HuntScreen::load()
{
    // The answer may come after the screen is closed; the pointer is null by then and the answer
    // is dropped.
    QPointer<HuntScreen> self(this);
    m_sources.load(haveList(), [self](const std::optional<HuntState>& state) {
        if (!self)
            return;
        self->m_state = state;
        const std::int64_t patches = state ? static_cast<std::int64_t>(state->open().size()) : 0;
        self->stat("hunt_opened", ValueMap { { "patches", patches }, { "digs", self->digsLeft() } });
        self->bury();
    });
}

void HuntScreen::bury()
{
    // Without a state there is nothing to build on, so burying is skipped and loading ends with
    // the empty card.
    if (!m_state) {
        finishLoad({});
        return;
    }
    Hunt::FindCounts counts(m_mine.begin(), m_mine.end());
    QPointer<HuntScreen> self(this);
    m_sources.bury(counts, std::string(styleId(m_config.style)), [self](std::vector<std::string> names) {
        if (!self)
            return;
        // Nothing was buried, so the state from the first load still holds and a second request is
        // saved.
        if (names.empty()) {
            self->finishLoad({});
            return;
        }
        self->stat("hunt_buried", ValueMap { { "friends", static_cast<std::int64_t>(names.size()) } });
        // Load again, so the patches just buried are known.
        self->m_sources.load(self->haveList(), [self, names](const std::optional<HuntState>& state) {
            if (!self)
                return;
            self->m_state = state;
            self->finishLoad(names);
        });
    });
}

void HuntScreen::finishLoad(std::vector<std::string> names)
{
    // Ends the loading on every path through bury, with or without a state.
    m_loading = false;
    m_buried = std::move(names);
    // A choice already made is kept; otherwise the first open patch is taken. This comes before
    // the greeting and rebuild, since both go by patch().
    if (!m_selected) {
        const std::vector<HuntPatch> open = openPatches();
        if (!open.empty())
            m_selected = open.front().from;
    }
    setSpeech(hunt::greeting(patch(), digsLeft()));
    rebuild();
    emit loaded();
}

void HuntScreen::select(const std::string& owner)
{
    // Set first, because the greeting and rebuild below look the patch up by it.
    m_selected = owner;
    m_walk.stop();
    m_cell = GardenGeometry::home;
    m_fromCell = GardenGeometry::home;
    setSpeech(hunt::greeting(patch(), digsLeft()));
    rebuild();
}

void HuntScreen::tap(int cell)
{
    const HuntPatch* current = patch();
    // Ignored without a word: a dig still under way, no patch, a finished patch, or a cell outside
    // the garden. The two refusals below are spoken, since the user can tell what they tapped.
    if (m_busy || !current || !m_state || current->done || cell < 0 || cell >= GardenGeometry::cellCount)
        return;
    if (current->dug.contains(cell)) {
        setSpeech("Already dug there.");
        return;
    }
    if (m_state->digsLeft <= 0) {
        setSpeech("No digs left today. Back tomorrow.");
        return;
    }
    m_busy = true;
    // Cleared before the request goes out, because a source may answer at once and its answer must
    // not be wiped.
    m_answer.reset();
    m_digShown = false;
    m_answerCell = cell;
    QPointer<HuntScreen> self(this);
    // Sent before the walk starts, so the walking time hides the wait. An answer that comes early
    // is kept in m_answer until the digging has been shown.
    m_sources.dig(current->from, cell, haveList(), [self](Result<DigResult> result) {
        if (!self)
            return;
        self->m_answer = std::move(result);
        self->afterDig();
    });
    walkTo(cell, [this, cell] {
        // Marked on arrival and not at the tap, so the hole opens and the dirt flies only once the
        // pet is there.
        m_digging = cell;
        m_garden->groundChanged();
        setSpeech("Digging…");
        if (m_model)
            m_model->trigger(EyeGesture::beatBob);
        run(m_dig, hunt::digMs, [this] {
            m_digShown = true;
            afterDig();
        });
    });
}

void HuntScreen::walkTo(int cell, std::function<void()> arrived)
{
    // Already there: no walk is run, and the digging starts within this call.
    if (m_cell == cell) {
        arrived();
        return;
    }
    const int ms = hunt::walkMs(m_cell, cell);
    m_walkMs = ms;
    m_fromCell = m_cell;
    // The target becomes the pet's cell at the start of the walk, so petCell() tells where it is
    // going and walkingFrom() where it came from.
    m_cell = cell;
    run(m_walk, ms, std::move(arrived));
}

void HuntScreen::afterDig()
{
    // Both the dig's animation and its answer are needed.
    if (!m_digShown || !m_answer)
        return;
    // Moved out and cleared before anything is shown, so the next dig starts with neither half in
    // place.
    Result<DigResult> answer = std::move(*m_answer);
    m_answer.reset();
    m_digShown = false;
    // A failed dig closes the hole again and frees the screen for another tap. The pet stays at
    // the cell it walked to.
    if (!answer) {
        m_busy = false;
        m_digging = -1;
        m_garden->groundChanged();
        setSpeech(answer.failure().message.empty() ? "Could not dig." : answer.failure().message);
        rebuild();
        return;
    }
    // The client replaced its state with the dug patch.
    if (m_sources.state)
        if (std::optional<HuntState> state = m_sources.state())
            m_state = std::move(state);
    // Runs after the state is replaced, so the cell already counts as dug when the ground is
    // redrawn. m_busy is still set meanwhile, so a tap during it is ignored.
    reveal(m_answerCell, answer.value());
    m_busy = false;
}

void HuntScreen::reveal(int cell, const DigResult& result)
{
    const std::optional<std::string> find = result.find();
    const bool known = find && isFindId(*find);
    // Must be asked before the find is added to m_have below, or no find would ever be new.
    const bool isNew = known && !m_have.contains(*find);
    const HuntPatch* current = patch();
    const hunt::Reveal said = hunt::reveal(result, isNew, current ? current->name : std::string());
    ValueMap params { { "result", said.kind } };
    // Sent only for the dig that finishes the patch, not as a zero for the others.
    if (result.done)
        params.set("done", std::int64_t { 1 });
    stat("hunt_dug", std::move(params));
    if (known) {
        m_have.insert(*find);
        ++m_mine[*find];
        m_sources.found(std::string(styleId(m_config.style)), *find);
        m_popGlyph = qtext(findById(*find).emoji);
        m_popCell = cell;
        run(m_pop, hunt::popMs);
    }
    if (result.done) {
        run(m_confetti, hunt::confettiMs);
        // A missing store or a failed write is logged and the reveal carries on.
        if (PrefsStore* store = prefs(); !store || !store->put(dugOutKey, true))
            qWarning("Hunt: the dug-out mark was not kept");
    }
    if (m_model)
        m_model->trigger(said.gesture);
    // The hole stays open without this mark, as the patch now lists the cell as dug.
    m_digging = -1;
    m_garden->groundChanged();
    setSpeech(said.line);
    rebuild();
}

void HuntScreen::setSpeech(const std::string& line)
{
    // The same line again starts no new fade, so repeated taps on a dug cell do not make the label
    // blink.
    if (line == m_speech)
        return;
    m_speech = line;
    m_speechLabel->setText(QString::fromStdString(line));
    auto* fade = new QPropertyAnimation(m_speechLabel->graphicsEffect(), "opacity", m_speechLabel);
    fade->setDuration(speechFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // The animation deletes itself at its end. It does not go through run, so timeScale leaves its
    // length alone.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- What the page shows ----

QString HuntScreen::headerLine() const
{
    const HuntPatch* current = patch();
    return current ? QString::fromStdString(hunt::patchLine(*current, now())) : QString();
}

QString HuntScreen::emptyText() const
{
    return m_emptyText->text();
}

int HuntScreen::pickerChips() const
{
    // Asks whether the row itself was hidden, so the count is right even while the screen is not
    // on show.
    return m_picker->parentWidget()->parentWidget()->isHidden() ? 0 : static_cast<int>(m_pickerOwners.size());
}

double HuntScreen::shovelOpacity(int index) const
{
    return m_shovels->opacityOf(index);
}

void HuntScreen::rebuild()
{
    // Exactly one of the spinner, the empty card and the patch is shown: waiting means there is no
    // state, and without a state patch() is null.
    const bool waiting = m_loading && !m_state;
    m_spinner->setVisible(waiting);
    rebuildPicker();
    const HuntPatch* current = patch();
    m_empty->setVisible(!waiting && !current);
    // Counts kinds of find, not pieces: five of one kind are 1 and give the second text.
    m_emptyText->setText(m_mine.size() >= 3
            ? QStringLiteral("When a friend's pet buries treasures for yours, the patch shows up here, and your floating "
                             "pet will say so. Yours buries some for them too.")
            : QStringLiteral("When a friend's pet buries treasures for yours, the patch shows up here. Yours buries some "
                             "back once it has found a few things of its own."));
    m_header->setVisible(current != nullptr);
    m_garden->setVisible(current != nullptr);
    m_speechLabel->setVisible(current != nullptr);
    if (current) {
        // The face is made anew only for another pet, so a rebuild after a dig leaves it alone.
        // The count covers the first time, when the row has no face yet.
        if (m_headerPet != current->pet || m_headerFace->layout()->count() == 0) {
            m_headerPet = current->pet;
            // takeAt hands over the layout item but not its widget, so both are deleted.
            while (QLayoutItem* item = m_headerFace->layout()->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            m_headerFace->layout()->addWidget(new PetFace(current->pet, 40, m_headerFace));
        }
        m_headerTitle->setText(QString::fromStdString(current->name) + QStringLiteral("'s patch"));
        m_headerLine->setText(headerLine());
        m_shovels->setLeft(digsLeft());
        m_garden->groundChanged();
        m_garden->placePet();
    }
    const std::string buried = hunt::buriedLine(m_buried);
    m_buriedLabel->setText(QString::fromStdString(buried));
    m_buriedLabel->setVisible(!buried.empty());
    // The scroll area keeps its own size: the window around it hears of the page's.
    updateGeometry();
}

QSize HuntScreen::sizeHint() const
{
    const QWidget* page = m_scroll->widget();
    const QLayout* column = page->layout();
    const int width = this->width();
    // Measured at the present width, since wrapped labels grow taller as the page narrows.
    return { width, column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->totalSizeHint().height() };
}

void HuntScreen::rebuildPicker()
{
    const std::vector<HuntPatch> open = openPatches();
    std::vector<std::string> owners;
    for (const HuntPatch& p : open)
        owners.push_back(p.from);
    QWidget* frame = m_picker->parentWidget()->parentWidget();
    // With a single open patch there is nothing to choose between.
    frame->setVisible(open.size() >= 2);
    // With the same owners in the same order the chips are kept and only their marks are set. That
    // also puts back the mark on the selected chip, which a click on it has just switched off.
    if (owners == m_pickerOwners) {
        for (QPushButton* chip : m_picker->findChildren<QPushButton*>())
            chip->setChecked(m_selected && chip->property("owner").toString().toStdString() == *m_selected);
        return;
    }
    m_pickerOwners = owners;
    while (QLayoutItem* item = m_picker->layout()->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Deleted later, because the rebuild may have been started by a click on one of these
            // very chips, which is still handling it.
            widget->deleteLater();
        }
        delete item;
    }
    for (const HuntPatch& p : open) {
        auto* chip = new QPushButton(QString::fromStdString(p.name), m_picker);
        chip->setCheckable(true);
        chip->setChecked(m_selected == p.from);
        // Kept on the chip so that a later rebuild can match it against the selection.
        chip->setProperty("owner", QString::fromStdString(p.from));
        // The left padding makes room for the face: 6 pixels of margin and 22 of face end at 28,
        // short of the text at 30.
        chip->setStyleSheet(QStringLiteral("QPushButton { padding-left: 30px; padding-right: 10px; min-height: 30px; }"));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(6, 0, 0, 0);
        row->addWidget(new PetFace(p.pet, 22, chip), 0, Qt::AlignLeft | Qt::AlignVCenter);
        row->addStretch(1);
        // The owner is copied into the handler, as the list of patches is gone when this method
        // returns.
        connect(chip, &QPushButton::clicked, this, [this, owner = p.from] { select(owner); });
        m_picker->layout()->addWidget(chip);
        chip->show();
    }
}

}
