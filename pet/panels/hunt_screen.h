#pragma once

#include "pet/cloud/hunt.h"
#include "pet/face/eyes_model.h"
#include "pet/mind/finds.h"
#include "pet/panels/hunt_garden.h"
#include "pet/settings/eye_config.h"
#include "pet/ui/eyes_widget.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace pemmo {

class Clock;
class HuntGarden;
class PrefsStore;
class Spinner;

// What the hunt screen needs from around it: the hunt client's three requests and its
// state, the desk's "huntFind", the clock and the preferences. `of` wires a real client.
struct HuntSources {
    std::function<void(const std::vector<std::string>& have, std::function<void(const std::optional<HuntState>&)> done)>
        load;
    std::function<void(const std::string& from, int cell, const std::vector<std::string>& have,
        std::function<void(Result<DigResult>)> done)>
        dig;
    std::function<void(const Hunt::FindCounts& counts, const std::string& styleId,
        std::function<void(std::vector<std::string> names)> done)>
        bury;
    std::function<std::optional<HuntState>()> state;
    // Tells the desk the pet found something (NativeBridge::huntFind by default).
    std::function<void(const std::string& styleId, const std::string& findId)> found;
    const Clock* clock = nullptr; // the system's when null
    PrefsStore* prefs = nullptr; // the engine's when null
    EyesModelSources face;
    // Multiplies every animation's length; tests run them fast.
    double timeScale = 1.0;

    [[nodiscard]] static HuntSources of(Hunt& hunt);
};

// The treasure hunt: a friend's pet buried four finds in a garden of 6 x 6 cells for the
// user's pet, which walks to the cell the user taps and digs, revealing a find or a hint
// of how near the next is. One dig runs at a time. On opening, the pet buries some of its
// own finds for friends whose last patch is finished.
class HuntScreen : public QWidget {
    Q_OBJECT
public:
    HuntScreen(EyeConfig config, const Finds& finds, HuntSources sources, QWidget* parent = nullptr);
    ~HuntScreen() override;

    // A tap on a cell of the garden.
    void tap(int cell);
    // A patch chosen in the picker.
    void select(const std::string& owner);

    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] const std::string& speech() const { return m_speech; }
    [[nodiscard]] const std::optional<std::string>& selected() const { return m_selected; }
    [[nodiscard]] int petCell() const { return m_cell; }
    [[nodiscard]] int walkingFrom() const { return m_fromCell; }
    [[nodiscard]] int digging() const { return m_digging; }
    [[nodiscard]] const std::set<std::string>& have() const { return m_have; }
    [[nodiscard]] const std::vector<std::string>& buried() const { return m_buried; }
    // The walk under way, its length in ms before any time scale; 0 when none runs.
    [[nodiscard]] int walkDurationMs() const;
    [[nodiscard]] const HuntPatch* patch() const;
    [[nodiscard]] std::vector<HuntPatch> openPatches() const;
    [[nodiscard]] QWidget* garden() const;
    [[nodiscard]] EyesModel* model() const { return m_model; }
    // What the page shows under the title: the header's lines, the empty card's text.
    [[nodiscard]] QString headerLine() const;
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] int pickerChips() const;
    [[nodiscard]] double shovelOpacity(int index) const;
    // As tall as what the page shows at the screen's width, wrapped lines and all: a window
    // can fit the empty card as it fits a patch.
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void loaded();

private:
    friend class HuntGarden;
    friend class GardenOverlay;

    void load();
    void bury();
    void finishLoad(std::vector<std::string> names);
    void rebuild();
    void rebuildPicker();
    void setSpeech(const std::string& text);
    void walkTo(int cell, std::function<void()> arrived);
    void afterDig();
    void reveal(int cell, const DigResult& result);
    void stat(const std::string& event, ValueMap params) const;
    void run(QVariantAnimation& animation, int ms, std::function<void()> done = {});
    [[nodiscard]] std::vector<std::string> haveList() const;
    [[nodiscard]] std::int64_t digsLeft() const;
    [[nodiscard]] std::int64_t now() const;
    [[nodiscard]] PrefsStore* prefs() const;

    EyeConfig m_config;
    HuntSources m_sources;
    std::set<std::string> m_have;
    std::map<std::string, std::int64_t> m_mine;
    std::optional<HuntState> m_state;
    std::optional<std::string> m_selected;
    bool m_loading = true;
    std::vector<std::string> m_buried;
    EyesModel* m_model = nullptr;
    int m_cell = GardenGeometry::home;
    int m_fromCell = GardenGeometry::home;
    bool m_busy = false;
    int m_digging = -1;
    int m_popCell = -1;
    int m_walkMs = 0;
    QString m_popGlyph;
    std::string m_speech;
    // A dig's answer that came before its animation ended, and whether that has ended.
    std::optional<Result<DigResult>> m_answer;
    bool m_digShown = false;
    int m_answerCell = -1;

    QVariantAnimation m_walk;
    QVariantAnimation m_dig;
    QVariantAnimation m_pop;
    QVariantAnimation m_confetti;

    QScrollArea* m_scroll = nullptr;
    Spinner* m_spinner = nullptr;
    QWidget* m_picker = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyText = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_headerFace = nullptr;
    QLabel* m_headerTitle = nullptr;
    QLabel* m_headerLine = nullptr;
    class ShovelRow* m_shovels = nullptr;
    HuntGarden* m_garden = nullptr;
    QLabel* m_speechLabel = nullptr;
    QLabel* m_buriedLabel = nullptr;
    std::string m_headerPet;
    std::vector<std::string> m_pickerOwners;
};

}
