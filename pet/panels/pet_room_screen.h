#pragma once

#include "pet/face/eyes_model.h"
#include "pet/host_link/native_bridge.h"
#include "pet/mind/room_needs.h"
#include "pet/panels/brush_bubbles.h"
#include "pet/panels/room_items.h"
#include "pet/panels/room_painter.h"
#include "pet/ui/eyes_widget.h"
#include "toolkit/value.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QFrame;

namespace pemmo {

class Clock;
class EyeConfigController;

class NeedBar;
class PrefsStore;
class RoomOverlay;
class BrushArea;

// What the room needs from around it; tests put their own in.
struct RoomSources {
    // The wall clock; the system's when null.
    const Clock* clock = nullptr;
    // Uniform numbers in [0, 1); a fresh generator when empty.
    std::function<double()> random;
    // The needs record and the hunt flag; the engine's store when null.
    PrefsStore* prefs = nullptr;
    // Tells the desk through the host (`NativeBridge::panelTell` by default); answers
    // whether the host took it.
    std::function<void(const std::string& method, ValueMap args, std::function<void(bool)> answer)> tell;
    // The desk's find texts of a pet, by its id (`NativeBridge::habits` by default).
    std::function<void(const std::string& petId, std::function<void(DeskHabits)> answer)> habits;
    // For the live face.
    EyesModelSources face;
};

// The pet's room in the panel window: the pet live in a little room, its three needs, and
// a dock of five actions: feed it treats and its own food finds, brush it, dress it up,
// play peekaboo and let it nap. Outfits are saved in the panel's settings and told to the
// desk, so the floating pet wears them too; when the desk cannot be told, the panel's
// outfit goes back, so the two never disagree.
class PetRoomScreen : public QWidget {
    Q_OBJECT
public:
    enum class Panel : std::uint8_t { dock, feed, groom, dress };

    PetRoomScreen(EyeConfigController& controller, int days, RoomSources sources = {}, QWidget* parent = nullptr);
    ~PetRoomScreen() override;

    // The actions, as the room's buttons and drags call them. Points are in the room's
    // coordinates.
    void open(Panel panel);
    void feed(const Snack& snack, QPointF from);
    void share(const std::string& findId, QPointF from);
    void brush(QPointF at);
    void play();
    void nap();
    void wake();
    // A wardrobe tile was tapped.
    void choose(const OutfitTile& tile);

    // What the room shows now.
    [[nodiscard]] bool isLoaded() const { return m_loaded; }
    [[nodiscard]] Panel panel() const { return m_panel; }
    [[nodiscard]] const std::string& speech() const { return m_speech; }
    [[nodiscard]] const RoomNeeds& needs() const { return m_needs; }
    [[nodiscard]] const std::vector<std::string>& foods() const { return m_foods; }
    [[nodiscard]] bool isTossing() const { return m_toss.has_value(); }
    [[nodiscard]] const BrushBubbles& bubbles() const { return m_bubbles; }
    [[nodiscard]] std::int64_t napUntil() const { return m_napUntil; }
    [[nodiscard]] bool isNapping() const;
    [[nodiscard]] EyesModel* model() const { return m_model; }
    [[nodiscard]] EyesWidget* face() const { return m_face; }
    // The pet's square, room coordinates.
    [[nodiscard]] QRectF petBox() const;
    // The tiles of the open panel (snacks and foods, or outfits), in order.
    [[nodiscard]] std::vector<class Tile*> tiles() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString daysText() const;

signals:
    void loaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Toss {
        QString glyph;
        QPointF from;
    };

    void load();
    void settingsChanged();
    void buildFace();
    void rebuild();
    void rebuildSheet();
    void layOut();
    void say(const std::string& text, int ms = room::speechMs);
    void toss(std::string_view glyph, QPointF from, std::function<void()> landed);
    void save();
    void stat(const std::string& event, ValueMap params = {}) const;
    void tellOutfit(const std::string& name, const std::string& before);
    void trigger(EyeGesture gesture);
    [[nodiscard]] std::int64_t now() const;
    [[nodiscard]] double roll();
    [[nodiscard]] PrefsStore* prefs() const;

    QWidget* sheetHeader(const QString& title, const QString& subtitle);
    void fillDock();
    void fillFeed();
    void fillGroom();
    void fillDress();

    EyeConfigController& m_controller;
    int m_days = 0;
    RoomSources m_sources;
    std::string m_outfit; // the outfit the live face was built with

    RoomNeeds m_needs;
    bool m_loaded = false;
    bool m_dugOut = false;
    std::vector<std::string> m_foods;
    Panel m_panel = Panel::dock;
    std::string m_speech;
    QTimer m_speechTimer;
    std::optional<Toss> m_toss;
    QVariantAnimation m_tossAnimation;
    BrushBubbles m_bubbles;
    QTimer m_bubbleTicker;
    int m_strokes = 0;
    std::int64_t m_napUntil = 0;
    QTimer m_napTimer;
    EyesModel* m_model = nullptr;

    RoomColours m_colours;
    QImage m_room; // the painted room, kept until its size or colours change
    QWidget* m_header = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_daysLabel = nullptr;
    std::vector<NeedBar*> m_bars;
    QPointer<EyesWidget> m_face;
    BrushArea* m_brushArea = nullptr;
    RoomOverlay* m_overlay = nullptr;
    QFrame* m_sheet = nullptr;
    QWidget* m_napCover = nullptr;
    std::vector<class Tile*> m_tiles;

    friend class RoomOverlay;
    friend class BrushArea;
};

}
