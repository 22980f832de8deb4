/*
 * Asks the native channel questions through the rig and compares each answer with what the
 * settings and fake senses hold at that moment. Fakes are changed between calls, so an answer kept
 * from an earlier call would fail, except for the call state, which is meant to lag until it is
 * checked.
 */
#include "tests/host/host_rig.h"

#include <QRegularExpression>

namespace pemmo {
namespace {

TEST(NativeHandlers, AnswersEachQuestionFromTheSettingsSensesAndCalendar)
{
    test::HostRig rig;
    // Goes over the handlers' own list, so a method added there without a working answer fails
    // here.
    for (const std::string_view method : nativeCall::answered) {
        SCOPED_TRACE(method);
        EXPECT_EQ(rig.native(std::string(method)).kind, MethodReply::Kind::success);
    }

    EXPECT_EQ(rig.native(nativeCall::quietMode).value, Value(false));
    rig.settings->setFocusQuiet(true);
    EXPECT_EQ(rig.native(nativeCall::quietMode).value, Value(true));
    EXPECT_EQ(rig.native(nativeCall::diagnostics).value, Value(true));
    rig.settings->setCrashReports(false);
    EXPECT_EQ(rig.native(nativeCall::diagnostics).value, Value(false));
    EXPECT_EQ(rig.native(nativeCall::isMusicAccessGranted).value, Value(true));

    const std::string version = rig.native(nativeCall::appVersion).value.textOr("");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\+\\S+$")).match(QString::fromStdString(version)).hasMatch())
        << version;

    // An absent reading answers null, which the desk can tell from a battery at zero; the same
    // holds for the idle time below.
    EXPECT_EQ(rig.native(nativeCall::battery).value, Value());
    rig.senses.batteryReading = BatteryReading { .25, true };
    EXPECT_EQ(rig.native(nativeCall::battery).value, (BatteryReading { .25, true }.toValue()));

    EXPECT_EQ(rig.native(nativeCall::idleSeconds).value, Value());
    rig.senses.idle = 12.5;
    EXPECT_EQ(rig.native(nativeCall::idleSeconds).value, Value(12.5));

    // These two are refused as not implemented, which differs from an error or a null answer.
    EXPECT_EQ(rig.native(nativeCall::temperRead, ValueMap { { "petId", "googly" } }).kind,
        MethodReply::Kind::notImplemented);
    EXPECT_EQ(rig.native(nativeCall::stat).kind, MethodReply::Kind::notImplemented);
}

TEST(NativeHandlers, ACallSilencesTheMusicAndIsReportedUntilTheNextCheck)
{
    test::HostRig rig;
    rig.senses.music = { true, AudioKind::music, 0 };
    EXPECT_EQ(rig.native(nativeCall::musicState).value, (ValueMap { { "playing", true }, { "kind", "music" } }));
    EXPECT_EQ(rig.native(nativeCall::inCall).value, Value(false));

    rig.senses.call = true;
    rig.shown.checkCall();
    EXPECT_EQ(rig.native(nativeCall::inCall).value, Value(true));
    EXPECT_EQ(rig.native(nativeCall::musicState).value, (ValueMap { { "playing", false } }));

    rig.senses.call = false;
    // The sense already says the call is over, but the answer comes from the last checkCall(), so
    // it stays true until the next one.
    EXPECT_EQ(rig.native(nativeCall::inCall).value, Value(true));
    rig.shown.checkCall();
    EXPECT_EQ(rig.native(nativeCall::inCall).value, Value(false));
}

TEST(NativeHandlers, TheNextMeetingIsADoubleOfMilliseconds)
{
    test::HostRig rig;
    EXPECT_EQ(rig.native(nativeCall::nextMeeting).value, Value(0.0));
    rig.senses.nextMeeting = 1'700'000'600'000;
    // The sense holds an integer and the reply has to be a double even for no meeting, 0.0.
    // Millisecond times of this size are far below 2^53, so the conversion loses nothing.
    EXPECT_EQ(rig.native(nativeCall::nextMeeting).value, Value(1'700'000'600'000.0));
}

}
}
