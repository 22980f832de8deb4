#pragma once

#include "pet/desk/desk_pet.h"
#include "pet/face/eyes_model.h"
#include "pet/host_link/desk_channel.h"
#include "pet/host_link/host_messages.h"
#include "pet/host_link/native_bridge.h"
#include "pet/mind/temper_file.h"
#include "pet/mind/temper_store.h"
#include "pet/rig/textures.h"
#include "tests/support/clock_timers.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_desk_host.h"
#include "tests/support/scripted_random.h"
#include "tests/support/temp_engine_prefs.h"
#include "toolkit/canvas.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pemmo::test {

// A desk pet on a fake clock and its timers, its decisions drawing from a scripted source,
// with its mind in a temper file and a host that answers "pet/desk" and "pet/native" as the
// test says. Local time is UTC.
class DeskPetFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_prefs.isReady());
        // The process keeps the part pictures at the largest size a pet was shown at: each
        // pet here starts from none, so what it draws does not hang on the tests before it.
        Textures::resetInstance();
        TemperStore::resetForTests();
        m_temperFile = std::make_unique<TemperFile>(m_prefs.store(), m_clock);
        TemperStore::setClock(m_clock);
        TemperStore::setFile(m_temperFile.get());
        m_native.setMethodCallHandler([this](const MethodCall& call, const MethodResponder& responder) {
            if (call.method == nativeCall::idleSeconds) {
                ++idleCalls;
                responder.success(idleS);
            } else {
                responder.success();
            }
        });
        NativeBridge::install(m_nativeLink.engine());
    }
    void TearDown() override
    {
        m_pet.reset();
        NativeBridge::reset();
        TemperStore::resetForTests();
    }

    DeskPet& startPet(EyeStyle style = EyeStyle::googly)
    {
        m_pet = std::make_unique<DeskPet>(EyeConfig {}.withStyle(style),
            DeskPetServices {
                .clock = m_clock, .host = m_desk, .prefs = &m_prefs.store(), .seed = 11, .random = &m_random, .timers = &m_timers });
        m_pet->setViewSize(QSizeF(1280, 800));
        m_pet->start();
        EXPECT_TRUE(waitUntil([&] { return m_pet->isRestored(); }));
        // The first poll is in before the test moves the clock.
        EXPECT_TRUE(waitUntil([&] { return idleCalls >= 1; }));
        (void)awaitReply<std::optional<double>>([](auto reply) { NativeBridge::idleSeconds(reply); });
        spinEvents(20);
        return *m_pet;
    }

    // Frames of `frameMs` for `totalMs`, the clock and its timers moving with them.
    void runFrames(std::int64_t totalMs, std::int64_t frameMs = 16)
    {
        for (std::int64_t t = 0; t < totalMs; t += frameMs) {
            m_timers.advance(frameMs);
            m_pet->step();
        }
    }

    // The five-second poll with the user idle for `idleS` seconds, once its answer is in.
    void poll(double idle)
    {
        idleS = idle;
        const int before = idleCalls;
        m_pet->sense();
        ASSERT_TRUE(waitUntil([&] { return idleCalls > before; }));
        // Replies come back in order: once this one is in, the pet has its own.
        (void)awaitReply<std::optional<double>>([](auto reply) { NativeBridge::idleSeconds(reply); });
    }

    std::vector<DeskRect> hotRects() const { return m_host.hotRects(); }
    std::vector<HotArea> hotAreas() const { return m_host.hotAreas(); }
    // The desk view of 1280 x 800 points as the pet paints it now.
    QImage painted() const
    {
        QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Canvas canvas;
        canvas.begin(painter);
        m_pet->paint(canvas);
        canvas.end();
        return image;
    }
    MethodReply tell(const std::string& method, const Value& args = {}) { return m_host.tell(method, args); }
    void putText(const std::string& key, const std::string& text) { ASSERT_TRUE(m_prefs.store().put(key, text)); }

    const TimeZoneGuard m_zone { "UTC" };
    TempEnginePrefs m_prefs;
    FakeClock m_clock { 1'700'000'000'000 };
    ClockTimers m_timers { m_clock };
    ScriptedRandom m_random;
    std::unique_ptr<TemperFile> m_temperFile;
    FakeDeskHost m_host;
    DeskChannel m_desk { m_host.engine() };
    std::vector<MethodCall>& calls = m_host.calls;
    LinkedMessengers m_nativeLink;
    MethodChannel m_native { hostChannel::native, m_nativeLink.host() };
    double idleS = 0;
    int idleCalls = 0;
    std::unique_ptr<DeskPet> m_pet;
};

}
