#pragma once

#include "pet/desk/motion/pet_size.h"
#include "pet/host_link/host_protocol.h"

#include <QPointF>
#include <QSizeF>

#include <array>
#include <optional>
#include <vector>

namespace pemmo {

class Roam;
class Wardrobe;
struct EyeConfig;

// Where the pet's stage is: the screens the host reported, the one screen the window
// covers, the window requests that follow the pet from screen to screen, and the
// geometry the painters share (window coordinates are desk points minus `origin`).
class PetStage {
public:
    static constexpr double minSize = pet_size::min;
    static constexpr double maxSize = pet_size::max;
    static constexpr double defaultSize = pet_size::standard;
    // The smallest margin a window request keeps around the pet.
    static constexpr double minMargin = 64;

    explicit PetStage(Roam& roam);

    // The pet square's side, 40..260 points; the roam's size follows it.
    [[nodiscard]] double size() const { return m_size; }
    // Clamps into 40..260; answers the size taken. A value that is not a number changes nothing.
    double setSize(double size);
    [[nodiscard]] static double clampSize(double size);

    // The view's current size in points; zero until the view is shown.
    void setViewSize(QSizeF size) { m_viewSize = size; }
    [[nodiscard]] QSizeF viewSize() const { return m_viewSize; }

    // A new screen list: the roam's areas and desk size, and the window back on the first
    // screen, where the host has just put it. False (changing nothing) for an empty list.
    bool takeScreens(const std::vector<DeskRect>& screens);
    [[nodiscard]] bool hasScreens() const;

    // The window whose contents the view shows now (the previous request while the view
    // has not yet taken the newest one's size).
    [[nodiscard]] DeskRect window() const;
    // The screen that holds the window's centre; 0 when none does.
    [[nodiscard]] int stage() const;
    // The stage screen's top-left in desk points; (0, 0) before the screens are known.
    [[nodiscard]] QPointF origin() const;
    // The pet centre's x, the top and the bottom of its drawing, in window coordinates.
    [[nodiscard]] double headX() const;
    [[nodiscard]] double headTop() const;
    [[nodiscard]] double feet() const;
    // The pet centre's x when it stands in the middle of the area it may move in.
    [[nodiscard]] double screenMidX() const;
    // The screen holding the pet's centre (else the stage), or the whole default desk.
    [[nodiscard]] DeskRect petScreen() const;
    // The roam's reach, or half the size on every side.
    [[nodiscard]] Reach insets() const;

    // The window request that brings the window onto the pet's screen; none while one is
    // in flight, before the screens are known, or when the window already covers it.
    // A request counts as in flight until `placed`.
    [[nodiscard]] std::optional<DeskRect> place();
    void placed() { m_placing = false; }
    [[nodiscard]] bool isPlacing() const { return m_placing; }
    [[nodiscard]] const std::optional<DeskRect>& windowRect() const { return m_windowRect; }

private:
    Roam& m_roam;
    double m_size = defaultSize;
    QSizeF m_viewSize;
    std::optional<DeskRect> m_windowRect;
    std::optional<DeskRect> m_lastWindowRect;
    bool m_placing = false;
};

namespace pet_stage {

// The face unit of the pet drawn in a square of `size` points.
[[nodiscard]] double deskEyeRadius(const EyeConfig& settings, double size);
// How far the pet's drawing reaches from the centre of its square.
[[nodiscard]] Reach deskReach(const EyeConfig& settings, double size);
// How far above the centre of its square what the pet wears on its head reaches, resting
// there; none while the wardrobe puts nothing there.
[[nodiscard]] std::optional<double> wornReach(const EyeConfig& settings, double size, const Wardrobe& wardrobe);

}

}
