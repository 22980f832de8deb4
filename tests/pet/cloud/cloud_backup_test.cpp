/*
 * Backs up one simulated computer to a server started by the test, restores on another, and reads
 * the second one's stores to see what arrived. Both devices of a test use one e-mail, so they
 * share an account, and each has to sign in before it can back up, list or restore. Cloud calls
 * finish through callbacks, so the helpers run the event loop until the callback has fired; an
 * operation that succeeds yields no text, a failed one the sentence shown to the person.
 */
#include "tests/pet/cloud/cloud_device.h"
#include "tests/pet/cloud/pet_records.h"
#include "tests/support/temp_engine_prefs.h"
#include "pet/services/cloud/cloud_sentences.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace pemmo::test {
namespace {

using jsonread::Json;

// A failed listing gives an empty list here, just as an account without backups does, so callers
// check the size or the found entry before they use it. Only a listing that does not finish in
// time fails the test at this point.
std::vector<Backup> listOf(CloudDevice& device)
{
    std::optional<Result<std::vector<Backup>>> list;
    device.cloud().backups([&](Result<std::vector<Backup>> result) { list = std::move(result); });
    EXPECT_TRUE(waitUntil([&] { return list.has_value(); }));
    return list && list->isOk() ? list->value() : std::vector<Backup> {};
}

TEST(CloudBackup, BacksUpListsAndRestoresBetweenTwoDevices)
{
    PemmoServer server;
    ASSERT_TRUE(server.isRunning()) << server.errors();
    CloudDevice first(server, "jo@example.test");
    CloudDevice second(server, "jo@example.test");
    // This has to run before the sign-ins below: without an account the backup ends with a
    // sentence.
    EXPECT_EQ(first.backUp(), "You are not signed in. Choose Back Up in the pet\u2019s menu to sign in first.");
    ASSERT_EQ(first.signIn(), std::nullopt);
    ASSERT_EQ(second.signIn(), std::nullopt);

    // All stamps count from this fixed moment, so the expected values can be worked out: the
    // newest moment of the cartoon is t + 5000, and its keepsakes 0b101 are the bits 1 and 4.
    const std::int64_t t = 1'700'000'000'000;
    storePet(first.prefs(), "cartoon", { { 0, t + 1000 }, { 2, t + 5000 } }, t, 0b101,
        { { "finds", "" }, { "milestones", "7,30" }, { "diary", "" } });
    // A slash separates the parts of a document's path in the store, so this id tests that a pet
    // named with one still makes the trip.
    storePet(first.prefs(), "custom:a/b", { { 1, t + 2000 } });
    first.prefs().put("pet_names", std::string("{\"cartoon\":\"Pip\"}"));
    first.prefs().put("recent_colors", std::vector<std::string> { "#ff0000" });
    ASSERT_EQ(first.backUp(), std::nullopt);
    EXPECT_TRUE(first.cloud().backedUpAtMs().has_value());

    // A skipped backup also ends without text, so only the unchanged time shows that nothing was
    // sent. The device's plain backUp() passes no age limit and would not be skipped.
    const auto unchanged = first.cloud().backedUpAtMs();
    EXPECT_EQ(first.wait([&](auto done) { first.cloud().backUp(Cloud::pauseBackUpAfterMs, done); }), std::nullopt);
    EXPECT_EQ(first.cloud().backedUpAtMs(), unchanged) << "a backup younger than the limit is skipped";

    // The second device backs up as well, and later, so the list holds two entries and the first
    // device's backup is at index 1.
    ASSERT_EQ(second.backUp(), std::nullopt);
    const auto list = listOf(second);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].isThisDevice) << "newest first";
    EXPECT_FALSE(list[1].isThisDevice);
    EXPECT_EQ(list[1].device, first.cloud().deviceId());
    EXPECT_EQ(list[1].platform, "linux");
    ASSERT_TRUE(list[1].updatedAt.has_value());

    // The restore hands over a function to call when the relaunch is done; the test calls it at
    // once, and the flag records that this step was reached.
    bool relaunched = false;
    const auto restored = second.wait([&](auto done) {
        second.cloud().restore(list[1], [&](std::function<void()> finished) {
            relaunched = true;
            finished();
        }, done);
    });
    EXPECT_EQ(restored, std::nullopt);
    EXPECT_TRUE(relaunched);

    const auto memory = memoryOf(second.prefs(), "cartoon");
    ASSERT_TRUE(memory.has_value());
    EXPECT_EQ(memory->days, memoryThrough("cartoon", { { 0, t + 1000 }, { 2, t + 5000 } }).days);
    EXPECT_GT(memory->writes, t + 5000) << "the copy counts as the newest write";
    EXPECT_EQ(recordOf(second.prefs(), "cartoon")["temperKeepsakes"], 0b101);
    EXPECT_EQ(second.prefs().getText("deskMilestones:cartoon"), "7,30");
    EXPECT_TRUE(memoryOf(second.prefs(), "custom:a_b").has_value()) << "a \"/\" comes back as \"_\"";
    EXPECT_EQ(second.prefs().getText("pet_names"), "{\"cartoon\":\"Pip\"}");
    EXPECT_EQ(second.prefs().getTextList("recent_colors"), std::vector<std::string> { "#ff0000" });
    // This is the key under which a sync keeps the newest moment taken from a device, here the
    // later of the two stored ones.
    EXPECT_EQ(second.prefs().getInt("cloud.cur." + list[1].device + ".cartoon"), t + 5000);
}

// A backup to a server that is down, or whose name is unknown, says it could not be
// reached and where its address is set.
TEST(CloudBackup, AServerOutOfReachIsSaidToBeOutOfReach)
{
    // Only the store's address is replaced below; the identity address stays that of the running
    // server, so signing in works and the failure belongs to the backup alone.
    PemmoServer server;
    ASSERT_TRUE(server.isRunning()) << server.errors();
    // Listening without a port number makes the system pick a free one; once the probe is closed,
    // nothing listens there and a connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
    probe.close();
    // The top-level name "invalid" is reserved and does not resolve, which covers the failed name
    // lookup beside the refused connection.
    for (const QUrl& store : { closed, QUrl(QStringLiteral("http://pemmo-store.invalid")) }) {
        SCOPED_TRACE(store.toString().toStdString());
        CloudDevice device(server, "jo@example.test", SystemClock::instance(), cloudhttp::defaultLimits(), store);
        ASSERT_EQ(device.signIn(), std::nullopt);
        EXPECT_EQ(device.backUp(),
            "Backup did not go through. The cloud server could not be reached. Check your internet connection, "
            "and the server\u2019s address in "
                + cloudtext::settingsFile() + ".");
    }
}

// A backup whose pet came back damaged from the store: the restore stops before it has
// written anything, so this computer keeps its pets, names and settings as they were.
TEST(CloudBackup, ARestoreOfABackupWithADamagedPetWritesNothing)
{
    PemmoServer server;
    ASSERT_TRUE(server.isRunning()) << server.errors();
    CloudDevice first(server, "jo@example.test");
    CloudDevice second(server, "jo@example.test");
    ASSERT_EQ(first.signIn(), std::nullopt);
    ASSERT_EQ(second.signIn(), std::nullopt);
    const std::int64_t t = 1'700'000'000'000;
    storePet(first.prefs(), "cartoon", { { 0, t + 1000 } });
    first.prefs().put("pet_names", std::string("{\"cartoon\":\"Pip\"}"));
    ASSERT_EQ(first.backUp(), std::nullopt);

    // The pet's record in the backup is no JSON map any more.
    std::optional<Result<std::string>> token;
    first.cloud().bearer([&](Result<std::string> t) { token = std::move(t); });
    ASSERT_TRUE(waitUntil([&] { return token.has_value(); }));
    ASSERT_TRUE(token->isOk());
    // The write below bypasses the device, so the project and store must match those CloudDevice
    // sets up, or it would damage a document no backup uses.
    CloudEndpoints endpoints = CloudEndpoints::builtIn();
    endpoints.store = server.baseUrl();
    endpoints.projectId = "pemmo-test";
    const std::string pet = endpoints.documentsRoot() + "/users/" + first.cloud().uid().value_or("") + "/devices/"
        + first.cloud().deviceId() + "/pets/cartoon";
    // The text "[1, 2" is an array that is not closed, while the habits stay a valid empty map, so
    // the temper alone is damaged.
    const Json damaged { { "writes",
        Json::array({ cloudfields::write(pet, { { "temper", cloudfields::text("[1, 2") }, { "habits", cloudfields::text("{}") } }) }) } };
    std::optional<bool> written;
    QObject context;
    cloudhttp::postJson(cloudhttp::defaultLimits(), endpoints.storeUrl(endpoints.documentsRoot() + ":commit"), damaged,
        token->value(), &context, [&](Result<Json> reply) { written = reply.isOk(); });
    ASSERT_TRUE(waitUntil([&] { return written.has_value(); }));
    ASSERT_TRUE(*written);

    const auto list = listOf(second);
    const auto backup = std::find_if(list.begin(), list.end(), [](const Backup& b) { return !b.isThisDevice; });
    ASSERT_NE(backup, list.end());
    // The name differs from the "Pip" in the backup, so an overwrite would show.
    second.prefs().put("pet_names", std::string("{\"cartoon\":\"Bean\"}"));
    bool relaunched = false;
    const auto restored = second.wait([&](auto done) {
        second.cloud().restore(*backup, [&](std::function<void()> finished) {
            relaunched = true;
            finished();
        }, done);
    });
    ASSERT_TRUE(restored.has_value());
    EXPECT_TRUE(restored->starts_with("Could not restore."));
    EXPECT_FALSE(relaunched);
    EXPECT_EQ(second.prefs().getText("pet_names"), "{\"cartoon\":\"Bean\"}") << "the names were written before the damage showed";
    // The second device has stored no cartoon of its own, so a memory found here could only come
    // from a half-done restore.
    EXPECT_FALSE(memoryOf(second.prefs(), "cartoon").has_value());
}

// A backup's settings are taken as the settings would read them: an entry out of range,
// of the wrong type or not a setting at all stays out of this computer's store.
TEST(CloudBackup, ARestoreTakesOnlyWhatReadsAsASetting)
{
    // The restored settings are looked for in the engine's store, not in the second device's own
    // preferences.
    TempEnginePrefs engine;
    ASSERT_TRUE(engine.isReady());
    PemmoServer server;
    ASSERT_TRUE(server.isRunning()) << server.errors();
    CloudDevice first(server, "jo@example.test");
    CloudDevice second(server, "jo@example.test");
    ASSERT_EQ(first.signIn(), std::nullopt);
    ASSERT_EQ(second.signIn(), std::nullopt);
    // The last three entries are expected to arrive, the first five to stay out. The text under
    // "chosen" names widgetEyeScale too, but must come through as plain text.
    first.settings = ValueMap { { "widgetEyeScale", 1e308 }, { "mouthSize", "big" }, { "paused", true },
        { "QorvanelleTemper_pet_6b", "{}" }, { "cloud.device", "someone" }, { "eyeSpacing", 1.5 },
        { "chosen", R"({"widgetEyeScale":1})" }, { "style", "googly" } };
    ASSERT_EQ(first.backUp(), std::nullopt);
    const std::vector<Backup> list = listOf(second);
    const auto other = std::find_if(list.begin(), list.end(), [](const Backup& b) { return !b.isThisDevice; });
    ASSERT_NE(other, list.end());
    const auto restored = second.wait([&](auto done) { second.cloud().restore(*other, [](auto finished) { finished(); }, done); });
    ASSERT_EQ(restored, std::nullopt);

    PrefsStore& prefs = engine.store();
    // The settings may land after the restore has reported its end, so the style is waited for
    // before the other keys are read.
    ASSERT_TRUE(waitUntil([&] { return prefs.getText("style") == "googly"; }));
    EXPECT_EQ(prefs.getDouble("eyeSpacing"), 1.5);
    EXPECT_EQ(prefs.getText("chosen"), R"({"widgetEyeScale":1})");
    for (const char* key : { "widgetEyeScale", "mouthSize", "paused", "QorvanelleTemper_pet_6b", "cloud.device" })
        EXPECT_FALSE(prefs.contains(key)) << key;
}

}

}
