// The pieces a desk pet draws anew as it lives, at its own size on a screen of one device
// pixel a point, shown through pictures kept where the window is shown (a stand-in that
// keeps nothing). "rest" is a still, awake pet stepped when its pacer asks; "moving" one
// travelling to and fro across the screen, stepped at 60 Hz; its pictures are laid at each
// step, and the first seconds, while its appearances are first drawn, are left out.
// Counters, per step: "face" the pieces drawn directly (eyes, mouth, brows, the body) drawn
// anew, "eyes" the eyes among them, "sprites" the sprites drawn anew, "kindN" every piece
// drawn anew of a part of kind N (PartKind by number); "steps_s" the steps a second of the
// pet's time. Each face piece drawn anew is also told, on the error stream, by the values
// its key reads (a channel by its index, the pupils, its place within a pixel) in which it
// differs from the nearest appearance of its part drawn before, by part kind (the times
// are mostly that telling's).

#include "bench/support/desk_stand_ins.h"
#include "bench/support/gui_bench.h"
#include "pet/core/eye_drive.h"
#include "pet/desk/desk_pet.h"
#include "pet/desk/painting/desk_pictures.h"
#include "pet/desk/painting/desk_scene.h"
#include "pet/desk/painting/face_grid.h"
#include "pet/desk/pet_stage.h"
#include "pet/face/eyes_model.h"
#include "pet/host_link/desk_channel.h"
#include "pet/rig/capability.h"
#include "pet/rig/rig_selection.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/clock.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pemmo;
using bench::FrameClock;
using bench::NoPictures;

constexpr QSize view(1280, 800);
constexpr std::int64_t settleUs = 20'000'000;

// What one face piece's key reads, each value in its step: the channels, the pupils, and
// where it lies within a pixel.
using Fields = std::map<std::string, std::int64_t>;

std::int64_t stepOf(double value, double step)
{
    return step > 0 ? std::llround(value / step) : std::llround(value * 1e6);
}

// The values as the desk draws them, the face in its grid.
Fields fieldsOf(const Part& part, const EyesModel& model, const FaceGrid& grid, const PieceSteps& steps, QPointF origin)
{
    Fields fields;
    EyeDrive drawn;
    grid.snap(model.drive(), drawn);
    const Pose& pose = drawn.pose;
    // The body's channels place every part, read or not.
    const ChannelSet read = part.renderer->channels() | capability::bodyChannels();
    for (std::size_t i = 0; i < channelCount; ++i) {
        if (read.test(i))
            fields["channel " + std::to_string(i)] = stepOf(pose[static_cast<Channel>(i)], steps.channels[i]);
    }
    // An eye follows its own pupil.
    if (part.kind == PartKind::eyeLeft || part.kind == PartKind::eyeRight) {
        const QPointF pupil = grid.snapPupil(part.kind == PartKind::eyeLeft ? model.gaze().pupilLeft() : model.gaze().pupilRight());
        fields["pupil"] = stepOf(pupil.x(), steps.pupil) * 10'000 + stepOf(pupil.y(), steps.pupil);
    }
    const double eighths = 1 / steps.pixel;
    fields["place in pixel"] = std::llround((origin.x() - std::floor(origin.x())) * eighths) * 100
        + std::llround((origin.y() - std::floor(origin.y())) * eighths);
    return fields;
}

class Desk {
public:
    explicit Desk(EyeStyle style)
        : m_host(hostChannel::desk, m_link.host())
        , m_channel(m_link.engine())
        , m_rig(procedural::rigFor(styleSpec(style)))
    {
        m_host.setMethodCallHandler([](const MethodCall&, const MethodResponder& responder) { responder.success(); });
        m_pet = std::make_unique<DeskPet>(EyeConfig {}.withStyle(style),
            DeskPetServices { .clock = m_clock, .host = m_channel, .seed = 5 });
        m_pet->setViewSize(QSizeF(view));
        m_pet->roam().put(400, 300);
    }

    // One step when the pacer asks (or after `everyUs`), its pictures laid; the face pieces
    // drawn anew told.
    void step(std::int64_t everyUs = 0)
    {
        m_clock.advance(everyUs > 0 ? everyUs : std::max<std::int64_t>(m_pet->nextStepUs() - m_clock.monotonicUs(), 1000));
        m_pet->step();
        m_pet->layPictures(m_pictures, 1.0);
        QCoreApplication::processEvents();
        for (const RigPiece& piece : m_pictures.drawnLast()) {
            if (piece.part < 0 || static_cast<std::size_t>(piece.part) >= m_rig.parts().size())
                continue;
            const Part& part = m_rig.parts()[static_cast<std::size_t>(piece.part)];
            ++byKind[static_cast<int>(part.kind)];
            if (piece.sprite >= 0) {
                ++sprites;
                continue;
            }
            ++face;
            eyes += part.kind == PartKind::eyeLeft || part.kind == PartKind::eyeRight ? 1 : 0;
            tell(piece, part);
        }
    }

    std::int64_t nowUs() const { return m_clock.monotonicUs(); }
    DeskPet& pet() { return *m_pet; }

    std::int64_t face = 0;
    std::int64_t eyes = 0;
    std::int64_t sprites = 0;
    // The pieces drawn anew, by their part's kind.
    std::map<int, std::int64_t> byKind;
    // Each face piece drawn anew, by what its part had not shown before.
    std::map<std::string, std::int64_t> why;

private:
    // Tells the fields in which the piece differs from the nearest appearance of its part
    // drawn before (the fewest fields apart), or "first" for its part's first.
    void tell(const RigPiece& piece, const Part& part)
    {
        m_grid.fit(DeskScene::restFace(m_pet->model().config, m_pet->stage().size()));
        const Fields now = fieldsOf(part, m_pet->model(), m_grid, m_pictures.steps(), piece.origin);
        std::vector<Fields>& drawn = m_drawn[piece.part];
        const std::string kind = "part " + std::to_string(static_cast<int>(part.kind)) + " ";
        const Fields* nearest = nullptr;
        std::size_t fewest = 0;
        for (const Fields& before : drawn) {
            std::size_t apart = 0;
            for (const auto& [field, value] : now)
                apart += before.contains(field) && before.at(field) == value ? 0 : 1;
            if (!nearest || apart < fewest) {
                nearest = &before;
                fewest = apart;
            }
        }
        if (!nearest)
            ++why[kind + "first"];
        for (const auto& [field, value] : now) {
            if (nearest && (!nearest->contains(field) || nearest->at(field) != value))
                ++why[kind + field];
        }
        drawn.push_back(now);
    }

    FrameClock m_clock;
    LinkedMessengers m_link;
    MethodChannel m_host;
    DeskChannel m_channel;
    const Rig& m_rig;
    std::unique_ptr<DeskPet> m_pet;
    FaceGrid m_grid;
    NoPictures m_kept;
    DeskPictures m_pictures { m_kept };
    std::map<int, std::vector<Fields>> m_drawn;
};

void report(benchmark::State& state, const Desk& desk, EyeStyle style, std::int64_t startUs)
{
    const double steps = static_cast<double>(state.iterations());
    state.counters["face"] = static_cast<double>(desk.face) / steps;
    state.counters["eyes"] = static_cast<double>(desk.eyes) / steps;
    state.counters["sprites"] = static_cast<double>(desk.sprites) / steps;
    state.counters["steps_s"] = steps / (static_cast<double>(desk.nowUs() - startUs) / 1e6);
    for (const auto& [kind, count] : desk.byKind)
        state.counters["kind" + std::to_string(kind)] = static_cast<double>(count) / steps;
    for (const auto& [field, count] : desk.why)
        std::fprintf(stderr, "%s %s %.3f\n", std::string(styleId(style)).c_str(), field.c_str(), static_cast<double>(count) / steps);
}

void settle(Desk& desk)
{
    while (desk.nowUs() < settleUs)
        desk.step();
    desk.face = desk.eyes = desk.sprites = 0;
    desk.why.clear();
    desk.byKind.clear();
}

void restPieces(benchmark::State& state, EyeStyle style)
{
    Desk desk(style);
    settle(desk);
    const std::int64_t startUs = desk.nowUs();
    for (auto _ : state)
        desk.step();
    report(state, desk, style, startUs);
}

// The pet travels to and fro across the screen, stepped at 60 Hz.
void movingPieces(benchmark::State& state, EyeStyle style)
{
    constexpr std::int64_t movingStepUs = 16'667;
    Desk desk(style);
    settle(desk);
    const std::int64_t startUs = desk.nowUs();
    bool right = true;
    for (auto _ : state) {
        if (desk.pet().roam().motion() == RoamMotion::rest) {
            desk.pet().roam().travelTo(right ? 900 : 100, 300, Route::line);
            right = !right;
        }
        desk.step(movingStepUs);
    }
    report(state, desk, style, startUs);
}

bool registerStyles()
{
    for (const EyeStyle style : { EyeConfig {}.style, EyeStyle::googly, EyeStyle::frogling, EyeStyle::chick2,
             EyeStyle::bumble2, EyeStyle::valentine }) {
        const std::string id(styleId(style));
        benchmark::RegisterBenchmark(("FacePieces/rest/" + id).c_str(), restPieces, style)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(5000)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("FacePieces/moving/" + id).c_str(), movingPieces, style)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(2000)
            ->UseRealTime();
    }
    return true;
}

}

int main(int argc, char** argv)
{
    qputenv("PEMMO_AWAKE", "1");
    return pemmo::bench::runWithGui(argc, argv, registerStyles);
}
