/*
 * Exercises PrefsStore on real files: values across reopening, several handles and processes at
 * once, failed batches, damaged files and folders that cannot be written. Each fixture test works
 * in its own temporary folder, usually closing one store before opening the next, so that what it
 * reads comes from the file and not from the first store's snapshot. Rows and bytes that a test
 * needs but does not write through the store are placed with a plain SQLite connection or by
 * editing the closed file. Tests that need another process start this same program with
 * environment variables set, and a static initialiser then does the child's work and exits.
 */
#include "toolkit/prefs_store.h"

#include "tests/support/log_capture.h"
#include "tests/support/wal_commits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <sqlite3.h>
#include <unistd.h>

namespace pemmo {
namespace {

// This test program doubles as the writer process of the multi-process tests: started
// with these variables set, it writes to the store and exits before any test runs.
constexpr const char* writerPathVariable = "PEMMO_TEST_PREFS_WRITER";
constexpr const char* writerPrefixVariable = "PEMMO_TEST_PREFS_PREFIX";
constexpr const char* writerCountVariable = "PEMMO_TEST_PREFS_COUNT";

// Writes "<prefix><i>" = i and "<prefix>last" = i for i = 0, 1, ... (count of 0: until
// killed), plus the shared key "shared" that every writer fights over, and prints
// each i once its writes have committed.
int runWriter()
{
    const QString path = qEnvironmentVariable(writerPathVariable);
    const std::string prefix = qEnvironmentVariable(writerPrefixVariable).toStdString();
    // An unset or unreadable count also gives 0, which means an endless run.
    const int count = qEnvironmentVariableIntValue(writerCountVariable);
    Result<std::unique_ptr<PrefsStore>> store = PrefsStore::open(path);
    if (!store) {
        std::fprintf(stderr, "open failed: %s\n", store.failure().message.c_str());
        // Exit code 2 stands for a failed open and 1 for a failed write, so the parent's failure
        // message tells them apart.
        return 2;
    }
    for (std::int64_t i = 0; count == 0 || i < count; ++i) {
        // Each put is a commit of its own, in this order. A kill between them can leave number i
        // in the file while "last" still says i - 1.
        const bool written = (*store)->put(prefix + std::to_string(i), PrefValue(i))
            && (*store)->put(prefix + "last", PrefValue(i))
            && (*store)->put("shared", PrefValue(prefix + std::to_string(i)));
        if (!written) {
            std::fprintf(stderr, "write %lld failed\n", static_cast<long long>(i));
            return 1;
        }
        // Printed only after all three puts have succeeded, so the parent may demand every number
        // it reads here from the file.
        std::printf("%lld\n", static_cast<long long>(i));
        // Standard output into a pipe is buffered in blocks. Without the flush the parent would
        // wait for numbers long since committed, and a kill would lose them.
        std::fflush(stdout);
    }
    return 0;
}

constexpr const char* readOnlyPathVariable = "PEMMO_TEST_PREFS_READ_ONLY";

// Opens a store this process cannot write: it must read what is there and live on in
// memory, changes included. 0 when it does.
int runReadOnlyCheck()
{
    Result<std::unique_ptr<PrefsStore>> store = PrefsStore::open(qEnvironmentVariable(readOnlyPathVariable));
    if (!store) {
        std::fprintf(stderr, "open failed: %s\n", store.failure().message.c_str());
        return 2;
    }
    // The state and the kept value are read before the put below, which replaces the value in
    // memory.
    const bool readOnly = (*store)->isReadOnly();
    const std::optional<std::int64_t> kept = (*store)->getInt("kept");
    // The reload comes after the put on purpose: a store living in memory must not fall back to
    // the file's old value, so "kept" still has to read 8 afterwards.
    const bool changed = (*store)->put("kept", PrefValue(std::int64_t { 8 })) && (*store)->reload();
    // Standard error reaches the parent, which shows it when the exit code is not 0. A missing
    // value prints as -1.
    std::fprintf(stderr, "readOnly %d kept %lld changed %d\n", readOnly, static_cast<long long>(kept.value_or(-1)), changed);
    const std::int64_t expected = qEnvironmentVariableIntValue("PEMMO_TEST_PREFS_KEPT");
    // A missing value counts as 0 here, which is what the parent expects for a file that could not
    // be made. The whole chain of conditions chooses between exit codes 0 and 1.
    return readOnly && kept.value_or(0) == expected && changed && (*store)->getInt("kept") == 8 ? 0 : 1;
}

// Initialising this constant runs the child's role before main, so neither the test runner nor a
// QCoreApplication exists yet. The variable names it uses are constexpr and therefore ready by
// then. Each role function returns before std::exit is called, so its store has already been
// closed by its destructor; a store held here would not be.
const int writerRole = [] {
    if (qEnvironmentVariableIsSet(writerPathVariable))
        std::exit(runWriter());
    if (qEnvironmentVariableIsSet(readOnlyPathVariable))
        std::exit(runReadOnlyCheck());
    return 0;
}();

// Starts this program as a writer and returns without waiting, so two calls in a row give two
// processes that run side by side. The owner deletes the process object, which kills a writer
// still running when a test leaves early.
QProcess* startWriter(QObject& owner, const QString& path, const QString& prefix, int count)
{
    auto* process = new QProcess(&owner);
    // The new environment replaces the inherited one entirely, so it begins as a copy of it; the
    // child may need its library paths, for instance.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(writerPathVariable), path);
    environment.insert(QString::fromLatin1(writerPrefixVariable), prefix);
    environment.insert(QString::fromLatin1(writerCountVariable), QString::number(count));
    process->setProcessEnvironment(environment);
    // Kept apart, standard output holds nothing but numbers, and error texts cannot be parsed as
    // one.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(QCoreApplication::applicationFilePath(), {});
    return process;
}

// The numbers a writer reported as committed: only whole lines count.
std::vector<std::int64_t> reportedNumbers(const QByteArray& output)
{
    // For "12\n13\n1" this gives 12 and 13: the trailing 1 may be the start of 14 and is left for
    // the next read.
    std::vector<std::int64_t> numbers;
    const qsizetype end = output.lastIndexOf('\n');
    if (end < 0)
        return numbers;
    // left(end) also drops the last newline, or split would add an empty piece that toLongLong
    // reads as 0, a number never reported.
    for (const QByteArray& line : output.left(end).split('\n'))
        numbers.push_back(line.toLongLong());
    return numbers;
}

// GoogleTest builds a new fixture for each test, so no test sees another's file, and the folder is
// deleted with the fixture.
class PrefsStoreTest : public testing::Test {
protected:
    QString path() const { return m_folder.filePath(QStringLiteral("prefs.sqlite")); }

    // Opens another handle on the test's file; several may be open at once. A failed open is
    // recorded and gives null, so callers assert on the pointer before using it. ASSERT macros
    // cannot stand here, since they return without a value.
    std::unique_ptr<PrefsStore> open() const
    {
        Result<std::unique_ptr<PrefsStore>> store = PrefsStore::open(path());
        EXPECT_TRUE(store) << (store ? "" : store.failure().message);
        return store ? std::move(store).value() : nullptr;
    }

    // Files beside the store other than the store itself and its log and index.
    QStringList setAside() const
    {
        return QDir(m_folder.path()).entryList({ QStringLiteral("*.damaged-*") }, QDir::Files);
    }

    QTemporaryDir m_folder;
};

// Writes one value of every kind together with awkward keys and extremes, closes the store, and
// expects the same type and value from a new one.
TEST_F(PrefsStoreTest, KeepsEveryTypeAcrossReopen)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<std::string, PrefValue>> cases = {
        { "zero", PrefValue(std::int64_t { 0 }) },
        { "intMin", PrefValue(std::numeric_limits<std::int64_t>::min()) },
        { "intMax", PrefValue(std::numeric_limits<std::int64_t>::max()) },
        { "wholeDouble", PrefValue(3.0) },
        { "negativeZero", PrefValue(-0.0) },
        { "tinyDouble", PrefValue(std::numeric_limits<double>::denorm_min()) },
        { "hugeDouble", PrefValue(std::numeric_limits<double>::max()) },
        { "inf", PrefValue(inf) },
        { "minusInf", PrefValue(-inf) },
        { "yes", PrefValue(true) },
        { "no", PrefValue(false) },
        { "emptyText", PrefValue(std::string()) },
        { "unicode", PrefValue(std::string("Grüße, 🐾 ペット")) },
        { "embeddedNul", PrefValue(std::string("a\0b", 3)) },
        { "json", PrefValue(std::string(R"({"k":[1,"two'"]})")) },
        { "bigText", PrefValue(std::string(100 * 1024, 'x')) },
        { "emptyList", PrefValue(std::vector<std::string> {}) },
        { "listOfEmpty", PrefValue(std::vector<std::string> { "" }) },
        { "list", PrefValue(std::vector<std::string> { "a", "", "ペット", std::string("\0\xff", 2) }) },
        { "dotted.key 'with' quotes", PrefValue(std::int64_t { 7 }) },
        { "", PrefValue(std::string("empty key")) },
    };
    {
        // The scope closes this store, so the checks below read what reached the file and not what
        // this handle remembers.
        const std::unique_ptr<PrefsStore> store = open();
        ASSERT_TRUE(store);
        for (const auto& [key, value] : cases)
            ASSERT_TRUE(store->put(key, value)) << key;
        // NaN stays out of the table above because it is unequal even to itself, and the
        // comparison in the loop would fail for a value kept correctly.
        ASSERT_TRUE(store->put("nan", PrefValue(std::numeric_limits<double>::quiet_NaN())));
    }
    const std::unique_ptr<PrefsStore> store = open();
    ASSERT_TRUE(store);
    for (const auto& [key, value] : cases) {
        const std::optional<PrefValue> stored = store->get(key);
        ASSERT_TRUE(stored) << key;
        // Comparing the alternative first shows whether a failure lies in the type or in the
        // value.
        EXPECT_EQ(stored->index(), value.index()) << key;
        EXPECT_TRUE(*stored == value) << key;
    }
    // -0.0 == 0.0 holds, so the comparison in the loop would not notice a lost sign.
    EXPECT_TRUE(std::signbit(*store->getDouble("negativeZero")));
    ASSERT_TRUE(store->getDouble("nan"));
    EXPECT_TRUE(std::isnan(*store->getDouble("nan")));

    // An int reads as a double too, but a double never silently becomes an int.
    EXPECT_EQ(store->getDouble("intMax"), static_cast<double>(std::numeric_limits<std::int64_t>::max()));
    EXPECT_EQ(store->getInt("wholeDouble"), std::nullopt);
    // Apart from reading an int as a double, a getter answers only for the type that was written:
    // int 0 is not false, and an empty text is not an empty list.
    EXPECT_EQ(store->getBool("zero"), std::nullopt);
    EXPECT_EQ(store->getText("list"), std::nullopt);
    EXPECT_EQ(store->getTextList("emptyText"), std::nullopt);
    EXPECT_TRUE(setAside().isEmpty());
}

TEST_F(PrefsStoreTest, NullRemovesAndMissingIsNull)
{
    {
        const std::unique_ptr<PrefsStore> store = open();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->get("never"), std::nullopt);
        EXPECT_TRUE(store->put("gone", PrefValue(std::int64_t { 1 })));
        EXPECT_TRUE(store->put("gone", std::nullopt));
        EXPECT_FALSE(store->contains("gone"));
        // Removing a key that was never there counts as success, so callers need not look first.
        EXPECT_TRUE(store->remove("never"));
        EXPECT_TRUE(store->put("retyped", PrefValue(std::int64_t { 1 })));
        // A put replaces the type along with the value. After reopening, the int getter must find
        // nothing, or the old row has survived in part.
        EXPECT_TRUE(store->put("retyped", PrefValue(std::string("one"))));
    }
    const std::unique_ptr<PrefsStore> store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->get("gone"), std::nullopt);
    EXPECT_EQ(store->getInt("retyped"), std::nullopt);
    EXPECT_EQ(store->getText("retyped"), "one");
}

TEST_F(PrefsStoreTest, ListsKeysAndReloadSeesAnotherHandlesWrites)
{
    // Two handles on one file, each with its own snapshot taken when it opened. Writes show at
    // once in the handle that made them and in the other only after reload().
    const std::unique_ptr<PrefsStore> writer = open();
    const std::unique_ptr<PrefsStore> reader = open();
    ASSERT_TRUE(writer && reader);
    for (const char* key : { "b", "a", "cloud.uid", "c" })
        ASSERT_TRUE(writer->put(key, PrefValue(true)));
    ASSERT_TRUE(writer->remove("c"));
    // Keys come back sorted, not in the order b, a, cloud.uid in which they were put.
    EXPECT_EQ(writer->keys(), (std::vector<std::string> { "a", "b", "cloud.uid" }));

    // The reader keeps its snapshot until it reloads.
    EXPECT_TRUE(reader->keys().empty());
    ASSERT_TRUE(reader->reload());
    EXPECT_EQ(reader->keys(), writer->keys());

    // The other direction: the handle that only read so far replaces a bool with a double and
    // removes a key, and the first handle must pick up both changes.
    ASSERT_TRUE(reader->put("a", PrefValue(2.5)));
    ASSERT_TRUE(reader->remove("b"));
    ASSERT_TRUE(writer->reload());
    EXPECT_EQ(writer->getDouble("a"), 2.5);
    EXPECT_FALSE(writer->contains("b"));
}

TEST_F(PrefsStoreTest, AStoreInMemoryKeepsValuesForItsOwnLifeOnly)
{
    const QString cwdBefore = QDir::currentPath();
    // Opening the same memory path twice must give two separate stores, as the value put into the
    // first and missing from the second shows.
    Result<std::unique_ptr<PrefsStore>> first = PrefsStore::open(QString::fromLatin1(PrefsStore::memoryPath));
    Result<std::unique_ptr<PrefsStore>> second = PrefsStore::open(QString::fromLatin1(PrefsStore::memoryPath));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first.value()->put("deskHidden", PrefValue(true)));
    EXPECT_EQ(first.value()->getBool("deskHidden"), true);
    EXPECT_FALSE(second.value()->contains("deskHidden"));
    // Had the memory path been taken for an ordinary relative file name, a file of that name would
    // now lie in the working directory.
    EXPECT_FALSE(QFile::exists(QDir(cwdBefore).filePath(QString::fromLatin1(PrefsStore::memoryPath))));
}

TEST_F(PrefsStoreTest, TwoProcessesWriteAtOnce)
{
    // Both writers also create the file at the same moment.
    constexpr int count = 60;
    // Declared before the writers, the owner ends them even when an assertion leaves the test
    // early.
    QObject owner;
    QProcess* first = startWriter(owner, path(), QStringLiteral("first."), count);
    QProcess* second = startWriter(owner, path(), QStringLiteral("second."), count);
    // Both writers are already running, so waiting for the first does not hold up the second,
    // whose 60 short lines fit easily into its pipe.
    for (QProcess* writer : { first, second }) {
        ASSERT_TRUE(writer->waitForFinished(120000));
        EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().toStdString();
    }

    const std::unique_ptr<PrefsStore> store = open();
    ASSERT_TRUE(store);
    for (const std::string prefix : { "first.", "second." }) {
        // The prefixes keep the two sets of keys apart, so a missing number means that one
        // process's commit was lost to the other's.
        for (std::int64_t i = 0; i < count; ++i)
            EXPECT_EQ(store->getInt(prefix + std::to_string(i)), i) << prefix << i;
        EXPECT_EQ(store->getInt(prefix + "last"), count - 1);
    }
    const std::optional<std::string> shared = store->getText("shared");
    // Each writer puts its rounds in ascending order, so the last write of all comes from
    // somebody's final round: "first.59" or "second.59", depending on who finished later.
    EXPECT_TRUE(shared == "first." + std::to_string(count - 1) || shared == "second." + std::to_string(count - 1));
    EXPECT_TRUE(setAside().isEmpty());
}

TEST_F(PrefsStoreTest, PutAllWritesEveryValueInOneCommit)
{
    {
        const std::unique_ptr<PrefsStore> store = open();
        ASSERT_TRUE(store);
        // Gives the batch something to delete, so that a removal is shown to share the commit with
        // the writes.
        ASSERT_TRUE(store->put("gone", PrefValue(true)));
        // Counted while the store is open: SQLite normally folds the write-ahead log into the file
        // and deletes it when the last connection closes.
        const int commitsBefore = test::walCommits(path());
        ASSERT_TRUE(store->putAll({
            { "style", PrefValue(std::string("marmalade4")) },
            { "eyeScale", PrefValue(1.25) },
            { "gone", std::nullopt },
            { "sounds", PrefValue(true) },
            { "recent", PrefValue(std::vector<std::string> { "a", "b" }) },
        }));
        // Five entries, four written and one removed, add exactly one commit; separate puts would
        // have added five.
        EXPECT_EQ(test::walCommits(path()), commitsBefore + 1);
        EXPECT_EQ(store->getText("style"), "marmalade4");
        EXPECT_FALSE(store->contains("gone"));
        EXPECT_TRUE(store->putAll({}));
        EXPECT_EQ(test::walCommits(path()), commitsBefore + 1) << "nothing to write commits nothing";
    }
    const std::unique_ptr<PrefsStore> store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->keys(), (std::vector<std::string> { "eyeScale", "recent", "sounds", "style" }));
    EXPECT_EQ(store->getDouble("eyeScale"), 1.25);
    EXPECT_EQ(store->getTextList("recent"), (std::vector<std::string> { "a", "b" }));
}

// A write that fails halfway through a batch, whether SQLite keeps the transaction
// open (abort) or ends it (rollback), leaves the file and the snapshot as they were.
TEST_F(PrefsStoreTest, APutAllThatFailsWritesNothing)
{
    for (const char* refusal : { "ABORT", "ROLLBACK" }) {
        SCOPED_TRACE(refusal);
        const std::unique_ptr<PrefsStore> store = open();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->put("kept", PrefValue(std::int64_t { 1 })));
        // A second connection plants a trigger in the same file, which makes SQLite refuse one
        // chosen key in the middle of the store's transaction.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
        // ABORT undoes only the failing statement, so the transaction still has to be rolled back.
        // ROLLBACK has already ended it, and another rollback would find no transaction. Both
        // endings must leave the store in the same state.
        const std::string trigger = std::string("CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'refused' "
                                                "BEGIN SELECT RAISE(")
            + refusal + ", 'refused'); END";
        ASSERT_EQ(sqlite3_exec(db, trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);

        // "kept" stands before the refused key, so its new value 2 may already be in the open
        // transaction when the refusal comes.
        EXPECT_FALSE(store->putAll({
            { "kept", PrefValue(std::int64_t { 2 }) },
            { "refused", PrefValue(true) },
            { "later", PrefValue(true) },
        }));
        // The snapshot is checked first, before the reload below replaces it with what the file
        // holds; the two could be wrong independently.
        EXPECT_EQ(store->getInt("kept"), 1);
        EXPECT_FALSE(store->contains("later"));
        ASSERT_TRUE(store->reload());
        EXPECT_EQ(store->keys(), (std::vector<std::string> { "kept" }));
        // The store writes on afterwards.
        EXPECT_TRUE(store->putAll({ { "later", PrefValue(true) } }));
        // The second round uses the same file, where a trigger left behind would make its CREATE
        // TRIGGER fail and rows left behind would change the list of keys.
        ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse; DELETE FROM prefs", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
}

TEST_F(PrefsStoreTest, KilledWriterLosesNothingCommitted)
{
    // Enough rounds that the kill falls in the middle of steady writing and not while the file is
    // still being created.
    constexpr std::size_t reportsBeforeKill = 40;
    QObject owner;
    QProcess* writer = startWriter(owner, path(), QStringLiteral("k."), 0);
    QByteArray output;
    // One read may bring several lines or part of one, so all output so far is parsed again after
    // each read. A writer that stays silent for 30 seconds fails the test.
    while (reportedNumbers(output).size() < reportsBeforeKill) {
        ASSERT_TRUE(writer->waitForReadyRead(30000)) << writer->readAllStandardError().toStdString();
        output += writer->readAllStandardOutput();
    }
    // On Unix kill() sends SIGKILL, so the writer gets no chance to close its store or finish a
    // write.
    writer->kill();
    ASSERT_TRUE(writer->waitForFinished(30000));
    EXPECT_EQ(writer->exitStatus(), QProcess::CrashExit);
    // Numbers still in the pipe at the kill were printed after their commits, so they are held to
    // the same promise as the first 40.
    output += writer->readAllStandardOutput();

    const std::vector<std::int64_t> committed = reportedNumbers(output);
    ASSERT_GE(committed.size(), reportsBeforeKill);
    const std::unique_ptr<PrefsStore> store = open();
    ASSERT_TRUE(store);
    for (const std::int64_t i : committed)
        EXPECT_EQ(store->getInt("k." + std::to_string(i)), i);
    ASSERT_TRUE(store->getInt("k.last"));
    // Not an equality: the writer may have committed a further round without reporting it. With 57
    // reported last, "last" may already say 58.
    EXPECT_GE(*store->getInt("k.last"), committed.back());
    EXPECT_TRUE(setAside().isEmpty());
    // The killed process must not leave a lock or a half-written log that stops the next store
    // from writing.
    EXPECT_TRUE(store->put("after", PrefValue(true)));
}

// A healthy store file with enough rows to span several pages.
void writeHealthyStore(const QString& path)
{
    // An ASSERT here returns from this helper only, and the calling test goes on. The store closes
    // on return, so callers find the contents in the main file and can damage that alone.
    Result<std::unique_ptr<PrefsStore>> store = PrefsStore::open(path);
    ASSERT_TRUE(store);
    // 200 values of 300 bytes are 60,000 bytes, at least 15 pages of 4,096, so the rows lie on
    // many leaves below a root.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE((*store)->put("key" + std::to_string(i), PrefValue(std::string(300, 'v'))));
}

TEST_F(PrefsStoreTest, DamagedFileIsMovedAsideAndAFreshStoreOpens)
{
    // One way to damage a file, with the least that must be rescued from it. The damage is a plain
    // function pointer, so the lambdas in the table cannot capture anything.
    struct Damage {
        const char* name;
        // Turns the healthy file's bytes into the damaged ones.
        QByteArray (*damage)(QByteArray healthy);
        // How many of the 200 keys must reach the fresh store.
        std::size_t saved;
    };
    const Damage cases[] = {
        { "garbage", [](QByteArray healthy) { return QByteArray(healthy.size(), '\x5a'); }, 0 },
        { "short text", [](QByteArray) { return QByteArray("not a database"); }, 0 },
        // The table's root and its index's root: every row still lies on a leaf below them.
        { "overwritten root pages",
            [](QByteArray healthy) {
                // Offset 4096 with a length of 8192 covers pages 2 and 3, counted from 1, and
                // leaves the file header on page 1 intact.
                healthy.replace(4096, 8192, QByteArray(8192, '\xff'));
                return healthy;
            },
            200 },
        { "truncated", [](QByteArray healthy) { return healthy.left(healthy.size() / 2 + 100); }, 0 },
        // One bad page loses only the keys on it.
        { "one bad page in the middle",
            [](QByteArray healthy) {
                const qsizetype page = 4096;
                // Integer division finds the start of the middle page: with 20 pages, 20 / 2 *
                // 4096 = 40,960. Such a page has room for at most 13 values of 300 bytes, so
                // asking for 150 of the 200 keys leaves a wide margin.
                healthy.replace(healthy.size() / page / 2 * page, page, QByteArray(page, '\xa5'));
                return healthy;
            },
            150 },
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        // Each case gets a folder of its own, so the count of files set aside below cannot include
        // those of an earlier case.
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("prefs.sqlite"));
        writeHealthyStore(file);
        QFile healthyFile(file);
        ASSERT_TRUE(healthyFile.open(QIODevice::ReadOnly));
        const QByteArray damaged = damage.damage(healthyFile.readAll());
        healthyFile.close();
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damaged);
        out.close();

        {
            Result<std::unique_ptr<PrefsStore>> store = PrefsStore::open(file);
            ASSERT_TRUE(store) << store.failure().message;
            // Whatever could still be read is copied over as it was.
            const std::vector<std::string> keys = (*store)->keys();
            // A lower bound, since how much survives depends on how the rows are spread over
            // pages; the cases that ask for 0 only require that the store opens.
            EXPECT_GE(keys.size(), damage.saved);
            // Rescuing fewer keys is acceptable, a changed value is not: each one that comes back
            // must hold all its 300 characters.
            for (const std::string& key : keys)
                EXPECT_EQ((*store)->getText(key), std::string(300, 'v')) << key;
            EXPECT_TRUE((*store)->put("fresh", PrefValue(true)));
        }
        // The second open has to find a sound store. Had the damage been carried along, it would
        // set a second file aside, and the count below would be 2.
        Result<std::unique_ptr<PrefsStore>> reopened = PrefsStore::open(file);
        ASSERT_TRUE(reopened);
        EXPECT_EQ((*reopened)->getBool("fresh"), true);

        // The damaged bytes are kept beside the fresh store, untouched.
        const QStringList aside = QDir(folder.path()).entryList({ QStringLiteral("prefs.sqlite.damaged-*") }, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        QFile kept(folder.filePath(aside.front()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damaged);
    }
}

// The table's root page damaged while every row still lies intact on the leaves: each
// key comes back as it was, of every kind, long ones across their overflow pages too.
TEST_F(PrefsStoreTest, SalvageReadsTheLeavesBelowADamagedRoot)
{
    // "long" has 10,003 bytes and "list" over 5,000, more than a page of 4,096 holds, so SQLite
    // continues both on overflow pages that the salvage has to follow.
    const std::map<std::string, PrefValue> kinds {
        { "count", PrefValue(std::int64_t { -1234567890123 }) },
        { "small", PrefValue(std::int64_t { 7 }) },
        { "scale", PrefValue(0.125) },
        { "on", PrefValue(true) },
        { "long", PrefValue(std::string(10000, 'x') + "end") },
        { "list", PrefValue(std::vector<std::string> { "one", std::string(5000, 'y'), "" }) },
    };
    {
        const std::unique_ptr<PrefsStore> store = open();
        ASSERT_TRUE(store);
        for (const auto& [key, value] : kinds)
            ASSERT_TRUE(store->put(key, value));
        // The 20,000 bytes of filler push the table beyond a single page. In a smaller table the
        // root would itself be the only leaf, and damaging it would destroy the rows.
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(store->put("filler" + std::to_string(i), PrefValue(std::string(200, 'f'))));
    }
    QFile file(path());
    // ReadWrite keeps the rest of the file, where WriteOnly alone would truncate it to nothing.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    constexpr qint64 page = 4096;
    // The table was made first: its root is page 2.
    file.seek(page);
    file.write(QByteArray(page, '\x33'));
    file.close();

    const std::unique_ptr<PrefsStore> store = open();
    ASSERT_TRUE(store);
    // The 6 kinds and the 100 fillers, 106 keys in all: none lost and none invented.
    EXPECT_EQ(store->keys().size(), kinds.size() + 100);
    for (const auto& [key, value] : kinds)
        EXPECT_EQ(store->get(key), value) << key;
    EXPECT_EQ(setAside().size(), 1);
}

// A valid file whose value runs past what a preference may hold (a style of hundreds of
// megabytes, say) opens with that value left in the file unread, said once by name; the
// key reads as not set, and the next write of it takes its place.
TEST_F(PrefsStoreTest, AValuePastTheBoundIsLeftInTheFileAndNamed)
{
    {
        const std::unique_ptr<PrefsStore> store = open();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->put("size", PrefValue(std::int64_t { 150 })));
    }
    // A plain connection puts the row in, because it is not bound by the store's own limit on
    // values.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO prefs VALUES ('style', 'text', ?1)", -1, &insert, nullptr), SQLITE_OK);
    // One byte over the limit, the smallest value that must be left unread.
    const std::string huge(static_cast<std::size_t>(PrefsStore::largestValueBytes) + 1, 'x');
    // SQLITE_STATIC makes SQLite use the string where it is instead of copying it; huge outlives
    // the statement, as that requires.
    sqlite3_bind_text64(insert, 1, huge.data(), huge.size(), SQLITE_STATIC, SQLITE_UTF8);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    // The statement has to be finalised first, as sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(insert);
    sqlite3_close(db);

    // Capturing starts before the store opens, since opening is what logs the message.
    const test::LogCapture log;
    const std::unique_ptr<PrefsStore> store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->keys(), std::vector<std::string> { "size" });
    EXPECT_FALSE(store->contains("style"));
    ASSERT_TRUE(store->reload());
    EXPECT_EQ(log.countContaining("set aside in " + path().toStdString() + ", unread: the value of \"style\" (over the 16 MiB"), 1u)
        << (log.lines().empty() ? "" : log.lines().front());
    EXPECT_EQ(log.lines().size(), 1u) << "said once, the reload saying nothing new";
    EXPECT_TRUE(setAside().isEmpty()) << "a valid file stays where it is";

    ASSERT_TRUE(store->put("style", PrefValue(std::string("googly"))));
    // A second handle, opened while the first is still alive, reads the file afresh and so proves
    // that the new value replaced the oversized row there.
    EXPECT_EQ(open()->getText("style"), "googly");
}

// The salvage of a damaged file searches no further than a store's worth of it: a file
// grown to gigabytes (of holes, as here, or of zeros) is not read to its end, and the
// log says so. A leaf of rows past that point stays unread.
TEST_F(PrefsStoreTest, SalvageSearchesOnlyAsFarAsAStoreReaches)
{
    // A separate store serves as donor: its table page, holding the key "far", is later planted
    // deep inside the file under test.
    const QString farStore = m_folder.filePath(QStringLiteral("far.sqlite"));
    {
        const Result<std::unique_ptr<PrefsStore>> far = PrefsStore::open(farStore);
        ASSERT_TRUE(far);
        ASSERT_TRUE((*far)->put("far", PrefValue(std::string("away"))));
    }
    QFile farFile(farStore);
    ASSERT_TRUE(farFile.open(QIODevice::ReadOnly));
    constexpr qint64 page = 4096;
    // The table is the file's first tree: a table this small is one leaf, page 2.
    farFile.seek(page);
    // A genuine leaf is copied so that the row would be recognised if the search got that far. A
    // made-up page might be passed over for being malformed, and the test would then prove
    // nothing.
    const QByteArray farLeaf = farFile.read(page);
    farFile.close();
    {
        const std::unique_ptr<PrefsStore> store = open();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->put("near", PrefValue(std::string("here"))));
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The keys' index, page 3: the table itself still reads.
    file.seek(2 * page);
    // With the index damaged the file counts as damaged and salvage begins, while the row "near"
    // stays readable in the table.
    ASSERT_EQ(file.write(QByteArray(page, '\x33')), page);
    constexpr qint64 farOffset = 256LL * 1024 * 1024;
    // Seeking past the end and writing there leaves a hole, so on most file systems the large file
    // takes up little disk space. 256 MiB is four times the 64 MiB that the log message names.
    ASSERT_TRUE(file.seek(farOffset));
    ASSERT_EQ(file.write(farLeaf), page);
    file.close();

    const test::LogCapture log;
    const std::unique_ptr<PrefsStore> store = open();
    ASSERT_TRUE(store);
    // "far" in this list would mean that the search had reached the planted page.
    EXPECT_EQ(store->keys(), std::vector<std::string> { "near" });
    EXPECT_EQ(log.countContaining("only its first 64 MiB were searched"), 1u);
    EXPECT_EQ(setAside().size(), 1);
}

// Failures of access, not of the contents, leave the file where it is.
TEST_F(PrefsStoreTest, AFolderInPlaceOfTheFileOrOfItsFolderIsAClearFailure)
{
    // A folder now has the very name the store wants for its file.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("prefs.sqlite")));
    const Result<std::unique_ptr<PrefsStore>> store = PrefsStore::open(path());
    ASSERT_FALSE(store);
    EXPECT_NE(store.failure().message.find("not a preferences file"), std::string::npos) << store.failure().message;
    EXPECT_TRUE(QFileInfo(path()).isDir());
    // Lists all entries, because setAside() sees only files and would miss a folder that had been
    // renamed.
    EXPECT_TRUE(QDir(m_folder.path()).entryList({ QStringLiteral("*.damaged-*") }, QDir::AllEntries).isEmpty());

    // Now the reverse: a plain file stands where the store's folder should be.
    const QString home = m_folder.filePath(QStringLiteral("home"));
    QFile file(home);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Said by the program as it starts, not by each of its stores.
    const test::LogCapture log;
    const Result<std::unique_ptr<PrefsStore>> inFile = PrefsStore::open(home + QStringLiteral("/prefs.sqlite"));
    ASSERT_FALSE(inFile);
    EXPECT_EQ(inFile.failure().code, PrefsStore::folderFailure);
    EXPECT_NE(inFile.failure().message.find("is a file, not a folder"), std::string::npos) << inFile.failure().message;
    // One level deeper the direct parent does not exist at all. The message must name the file
    // further up that stands in the way.
    const Result<std::unique_ptr<PrefsStore>> below = PrefsStore::open(home + QStringLiteral("/below/prefs.sqlite"));
    ASSERT_FALSE(below);
    EXPECT_EQ(below.failure().code, PrefsStore::folderFailure);
    EXPECT_NE(below.failure().message.find(home.toStdString() + " is not a folder"), std::string::npos) << below.failure().message;
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_TRUE(QFileInfo(home).isFile());
}

// A store in a folder the program may read but not write, and a store that cannot
// be made there: the check runs in a child process, as the unprivileged user
// "nobody" when the tests run as root (whom access rights do not bind).
TEST_F(PrefsStoreTest, AStoreThatCannotBeWrittenLivesInMemory)
{
    {
        const std::unique_ptr<PrefsStore> store = open();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->put("kept", PrefValue(std::int64_t { 7 })));
    }
    // Reading is granted to everyone because the child may run as another user, who is neither the
    // owner nor in the group.
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions enterable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(path(), readable));
    // Without write access to the folder nothing can be created in it, neither a new store nor
    // SQLite's files beside an existing one. Execute rights stay, since without them the files
    // inside could not be reached.
    ASSERT_TRUE(QFile::setPermissions(m_folder.path(), readable | enterable));

    // kept is the value the child must find: 7 from the existing file, or 0 for none where no file
    // could be made.
    struct Case {
        const char* name;
        QString file;
        int kept;
    };
    const Case cases[] = {
        { "a file that cannot be written", path(), 7 },
        { "a file that cannot be made", m_folder.filePath(QStringLiteral("new.sqlite")), 0 },
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.name);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(readOnlyPathVariable), check.file);
        environment.insert(QStringLiteral("PEMMO_TEST_PREFS_KEPT"), QString::number(check.kept));
        child.setProcessEnvironment(environment);
        QStringList command { QCoreApplication::applicationFilePath() };
        // Root can write in spite of the permissions just set, so the program is run through
        // setpriv, which drops to the other user and then starts what follows the "--".
        if (geteuid() == 0) {
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (setpriv.isEmpty())
                GTEST_SKIP() << "setpriv is missing, and access rights do not bind root";
            command = QStringList { setpriv, QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                          QStringLiteral("--clear-groups"), QStringLiteral("--") }
                + command;
        }
        child.start(command.front(), command.mid(1));
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString said = QString::fromUtf8(child.readAllStandardError());
        EXPECT_EQ(child.exitCode(), 0) << said.toStdString();
        // The child opens, changes and reloads its store, yet the warning that nothing is kept
        // must appear exactly once in its output.
        EXPECT_EQ(said.count(QStringLiteral("nothing will be kept")), 1) << said.toStdString();
    }
    EXPECT_TRUE(QDir(m_folder.path()).entryList({ QStringLiteral("*.damaged-*") }, QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_folder.filePath(QStringLiteral("new.sqlite"))));
    // The folder gets its write permission back so that the fixture can delete what is in it.
    QFile::setPermissions(m_folder.path(), readable | enterable | QFile::WriteOwner);
    // The child set "kept" to 8 in its own memory; the 7 here shows that the change never reached
    // the file.
    EXPECT_EQ(open()->getInt("kept"), 7);
}

TEST_F(PrefsStoreTest, UnreadableRowsAreSkippedAndKept)
{
    {
        const std::unique_ptr<PrefsStore> store = open();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->put("good", PrefValue(std::int64_t { 5 })));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
    // Four rows SQLite accepts but the store cannot turn into values: a text typed as int, a bool
    // that is neither 0 nor 1, a list item announcing 5 bytes with only one present, and a type
    // name it does not know.
    const char* rows = "INSERT INTO prefs (key, type, value) VALUES "
                       "('textAsInt', 'int', 'abc'), ('badBool', 'bool', 7), "
                       "('cutList', 'list', x'0500000061'), ('unknown', 'colour', 1)";
    ASSERT_EQ(sqlite3_exec(db, rows, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    const std::unique_ptr<PrefsStore> store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->keys(), std::vector<std::string> { "good" });
    // Rows like these are not taken for damage to the file, so it stays in place and no fresh
    // store is made from it.
    EXPECT_TRUE(setAside().isEmpty());
    // Writing over a bad row replaces it.
    ASSERT_TRUE(store->put("badBool", PrefValue(true)));
    // Reloading drops the snapshot, so the value checked next comes from the file, where the new
    // row must have replaced the bad one under the same key.
    ASSERT_TRUE(store->reload());
    EXPECT_EQ(store->getBool("badBool"), true);
}

}
}
