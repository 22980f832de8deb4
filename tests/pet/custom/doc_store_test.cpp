/*
 * Exercises the path of drawn pet documents: DocStore keeps them as a list of texts in the
 * preferences, publishes the open one to the widget store, and CustomStore opens it for drawing.
 * Loading and saving answer through callbacks, so the tests run the event loop until the answer is
 * there. The preferences, the installed bridge and the two stores are shared by the whole process,
 * which is why the fixture sets them up and resets them around each test.
 */
#include "pet/custom/custom_store.h"
#include "pet/custom/doc_store.h"
#include "pet/custom/drawn_doc.h"
#include "pet/host_link/widget_bridge.h"
#include "pet/mind/temper_store.h"
#include "tests/support/custom_docs.h"
#include "tests/support/event_loop.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_engine_prefs.h"
#include "toolkit/post_later.h"
#include "toolkit/prefs_store.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace pemmo {
namespace {

// A widget data store that keeps what it is given.
class KeepingWidgetBridge final : public WidgetBridge {
public:
    void saveValue(const std::string& key, const Value& data, Done done) override
    {
        saved[key] = data;
        // The answer is posted, not given on the spot, so it arrives only after saveValue has
        // returned.
        postLater([done = std::move(done)] { done(Value()); });
    }
    void readValue(const std::string&, const Value& defaultValue, Done done) override
    {
        // Answers with the default even for a key that was saved. Tests look into the saved map
        // instead.
        postLater([done = std::move(done), defaultValue] { done(defaultValue); });
    }
    void reloadWidgets(const std::string&, Done done) override
    {
        // Nothing is reloaded, but the answer still has to come, or a caller waiting for it would
        // never go on.
        postLater([done = std::move(done)] { done(Value()); });
    }

    std::map<std::string, Value> saved;
};

class DocStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without its
        // temporary preferences.
        ASSERT_TRUE(m_prefs.isReady());
        WidgetBridge::install(&m_bridge);
        // Drops the document an earlier test may have opened, since an open document is not
        // replaced by a later save.
        CustomStore::resetForTests();
    }
    void TearDown() override
    {
        CustomStore::resetForTests();
        // One test below makes TemperStore take its custom pet id from CustomStore, and that must
        // not leak into the next test.
        TemperStore::resetForTests();
        // The installed bridge is a member of this fixture, so it is taken out before the fixture
        // is destroyed.
        WidgetBridge::reset();
    }

    std::vector<ShapeDoc> load()
    {
        // The optional tells an empty list that arrived from an answer that never came. The wait
        // uses EXPECT because ASSERT cannot be used in a function that returns a value.
        std::optional<std::vector<ShapeDoc>> docs;
        DocStore::load([&](std::vector<ShapeDoc> loaded) { docs = std::move(loaded); });
        EXPECT_TRUE(test::waitUntil([&] { return docs.has_value(); }));
        return docs.value_or(std::vector<ShapeDoc> {});
    }
    void save(std::vector<ShapeDoc> docs, std::int64_t index)
    {
        bool done = false;
        DocStore::save(std::move(docs), index, [&] { done = true; });
        ASSERT_TRUE(test::waitUntil([&] { return done; }));
    }
    std::string published() const
    {
        const auto found = m_bridge.saved.find(DocStore::widgetKey);
        if (found == m_bridge.saved.end() || !found->second.asText())
            return "<none>";
        return *found->second.asText();
    }
    PrefsStore& prefs() { return m_prefs.store(); }

    test::TempEnginePrefs m_prefs;
    KeepingWidgetBridge m_bridge;
};

TEST_F(DocStoreTest, SaveThenLoadKeepsOrderAndStoresTheIndexUnclamped)
{
    const std::vector<ShapeDoc> docs { test::customDoc("a"), test::customDoc("b"), test::customDoc("c") };
    // Index 7 is past the end of three documents. It is stored as 7, but publishing clamps it to
    // 2, hence docs[2] below.
    save(docs, 7);
    EXPECT_EQ(prefs().getInt(DocStore::openKey), 7);
    EXPECT_EQ(published(), docs[2].encode());
    EXPECT_EQ(load(), docs);

    std::optional<std::int64_t> index;
    DocStore::openIndex([&](std::int64_t stored) { index = stored; });
    ASSERT_TRUE(test::waitUntil([&] { return index.has_value(); }));
    // The raw index comes back, so whoever reads it has to clamp it to the list.
    EXPECT_EQ(*index, 7);
}

TEST_F(DocStoreTest, SavingNoDocumentsPublishesTheEmptyText)
{
    save({}, 0);
    EXPECT_EQ(published(), "");
    // The list is stored empty rather than removed, which keeps a legacy document from being
    // picked up again.
    EXPECT_EQ(prefs().getTextList(DocStore::docsKey), std::vector<std::string> {});
}

TEST_F(DocStoreTest, UnreadableEntriesAreSkippedAndTheRestKeepTheirOrder)
{
    const ShapeDoc first = test::customDoc("first");
    const ShapeDoc last = test::customDoc("last");
    // The bad entries fail in different ways: one is broken JSON, another is sound JSON whose
    // canvas is text.
    ASSERT_TRUE(prefs().put(DocStore::docsKey,
        PrefValue(std::vector<std::string> { "{broken", first.encode(), R"({"canvas":"big"})", "", last.encode() })));
    EXPECT_EQ(load(), (std::vector<ShapeDoc> { first, last }));
    // Reading changes nothing that is stored.
    EXPECT_EQ(prefs().getTextList(DocStore::docsKey)->size(), 5u);
    // Saving keeps the unreadable texts as they were, after the documents.
    const ShapeDoc added = test::customDoc("added");
    // Index 2 counts readable documents only, so it means the added one, wherever the unreadable
    // texts lie.
    save({ first, last, added }, 2);
    EXPECT_EQ(prefs().getTextList(DocStore::docsKey), (std::vector<std::string> {
        first.encode(), last.encode(), added.encode(), "{broken", R"({"canvas":"big"})", "" }));
    EXPECT_EQ(load(), (std::vector<ShapeDoc> { first, last, added }));
    EXPECT_EQ(published(), added.encode());
}

TEST_F(DocStoreTest, LegacyDocumentIsMigratedOnce)
{
    // This text has no pet id, so migration derives one from the text itself.
    const std::string legacyText = R"({"name":"Old","shapes":[{"points":[[1,2],[3,4]],"role":"body"}]})";
    ASSERT_TRUE(prefs().put(DocStore::legacyKey, PrefValue(legacyText)));
    // Loading does the whole migration: it writes the list, sets the open index to 0 and publishes
    // the document.
    const std::vector<ShapeDoc> docs = load();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].name, "Old");
    EXPECT_EQ(docs[0].petId, ShapeDoc::legacyPetId(legacyText));
    EXPECT_EQ(prefs().getTextList(DocStore::docsKey), std::vector<std::string> { docs[0].encode() });
    EXPECT_EQ(prefs().getInt(DocStore::openKey), 0);
    EXPECT_EQ(published(), docs[0].encode());
    // The legacy key stays as it was.
    EXPECT_EQ(prefs().getText(DocStore::legacyKey), legacyText);
}

TEST_F(DocStoreTest, StoredListHidesTheLegacyDocumentEvenWhenEmpty)
{
    ASSERT_TRUE(prefs().put(DocStore::legacyKey, PrefValue(test::customDoc("old").encode())));
    // The presence of the list key decides, not its content. Otherwise deleting the last pet would
    // bring the legacy one back.
    ASSERT_TRUE(prefs().put(DocStore::docsKey, PrefValue(std::vector<std::string> {})));
    EXPECT_TRUE(load().empty());
}

TEST_F(DocStoreTest, WrongKindsOfStoredValuesReadAsNothing)
{
    ASSERT_TRUE(prefs().put(DocStore::docsKey, PrefValue(std::string("not a list"))));
    ASSERT_TRUE(prefs().put(DocStore::openKey, PrefValue(std::string("three"))));
    EXPECT_TRUE(load().empty());
    std::optional<std::int64_t> index;
    DocStore::openIndex([&](std::int64_t stored) { index = stored; });
    ASSERT_TRUE(test::waitUntil([&] { return index.has_value(); }));
    EXPECT_EQ(*index, 0);

    // With the list key gone, the load gets as far as the legacy text. As that cannot be read, no
    // list is written, and the key is still missing afterwards.
    ASSERT_TRUE(prefs().remove(DocStore::docsKey));
    ASSERT_TRUE(prefs().put(DocStore::legacyKey, PrefValue(std::string("{nope"))));
    EXPECT_TRUE(load().empty());
    EXPECT_FALSE(prefs().contains(DocStore::docsKey));
}

TEST_F(DocStoreTest, MissingWidgetStoreIsIgnored)
{
    WidgetBridge::reset();
    // The helper fails if the callback never comes, so this also shows that a save completes
    // without a bridge.
    save({ test::customDoc("a") }, 0);
    EXPECT_EQ(load().size(), 1u);
}

TEST(DocStoreIndexTest, IndexIsClampedToTheList)
{
    struct Case {
        std::int64_t index;
        std::size_t count;
        std::size_t expected;
    };
    // With no documents the result is 0, which is not a valid position either, so callers must
    // check for an empty list first.
    const Case cases[] = { { 0, 3, 0 }, { 2, 3, 2 }, { 7, 3, 2 }, { -4, 3, 0 }, { 5, 0, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(DocStore::clampedIndex(c.index, c.count), c.expected) << c.index << " of " << c.count;
}

TEST_F(DocStoreTest, CustomStoreOpensTheClampedDocumentOnceAndKeepsIt)
{
    save({ test::customDoc("a"), test::customDoc("b"), test::customDoc("c") }, 7);
    CustomStore& store = CustomStore::instance();
    int changes = 0;
    QObject::connect(&store, &CustomStore::changed, [&] { ++changes; });
    // Asking for the document is what starts the load: the first call returns null, and only then
    // is the store loading.
    EXPECT_EQ(store.doc(), nullptr);
    EXPECT_TRUE(store.isLoading());
    ASSERT_TRUE(test::waitUntil([&] { return store.doc() != nullptr; }));
    EXPECT_EQ(store.doc()->name, "c");
    EXPECT_EQ(changes, 1);

    // A later change of the stored list does not replace the open document.
    save({ test::customDoc("d") }, 0);
    // Gives a wrongly started second load time to finish, so that it would show in the checks
    // below.
    test::spinEvents();
    EXPECT_EQ(store.doc()->name, "c");
    EXPECT_EQ(changes, 1);
}

// The heaviest documents a store reads are held for drawing within what a drawing at
// desk size can use, so no frame, measure or picture of the pet takes seconds; the
// stored text, which backups carry, stays as it was.
TEST_F(DocStoreTest, CustomStoreHoldsHeavyDocumentsSimplifiedAndKeepsTheirText)
{
    for (const bool star : { false, true }) {
        SCOPED_TRACE(star ? "one star of many points" : "many shapes of many points");
        // Without this the second round would still see the document opened in the first.
        CustomStore::resetForTests();
        const std::string text = test::heaviestCustomDoc(star).encode();
        // The comparison is with the decoded text, since that is what the store itself gets to
        // read.
        const ShapeDoc stored = ShapeDoc::decode(text).value();
        ASSERT_TRUE(prefs().put(DocStore::docsKey, PrefValue(std::vector<std::string> { text })));
        CustomStore& store = CustomStore::instance();
        ASSERT_TRUE(test::waitUntil([&] { return store.doc() != nullptr; }));
        const ShapeDoc& held = *store.doc();

        EXPECT_EQ(held.petId, stored.petId);
        EXPECT_EQ(held.name, stored.name);
        EXPECT_EQ(held.canvas, stored.canvas);
        EXPECT_EQ(held.eyeLeft, stored.eyeLeft);
        ASSERT_EQ(held.shapes.size(), stored.shapes.size());
        std::size_t points = 0;
        for (std::size_t i = 0; i < held.shapes.size(); ++i) {
            const CustomShape& shape = held.shapes[i];
            points += shape.points.size();
            // Three points are the fewest that enclose an area, so thinning must not go below that
            // for any shape.
            EXPECT_GE(shape.points.size(), 3u);
            EXPECT_LE(shape.strokeWidth, held.canvas * drawn_doc::widestStroke);
            EXPECT_EQ(shape.fill, stored.shapes[i].fill);
            EXPECT_EQ(shape.role, stored.shapes[i].role);
            // Kept points are the document's own, in its order.
            EXPECT_EQ(shape.points.front(), stored.shapes[i].points.front());
        }
        // The limit holds for the document as a whole, so the points are summed over all shapes.
        EXPECT_LE(points, drawn_doc::mostPoints);
        EXPECT_EQ(prefs().getTextList(DocStore::docsKey), std::vector<std::string> { text });
    }

    // A document within the bounds is drawn as it is.
    CustomStore::resetForTests();
    const ShapeDoc small = test::customDoc("small");
    save({ small }, 0);
    ASSERT_TRUE(test::waitUntil([&] { return CustomStore::instance().doc() != nullptr; }));
    EXPECT_EQ(*CustomStore::instance().doc(), small);
}

// The painters ask for the document every frame: a load that found none is not tried
// again, nor its unreadable document said again, until the stored list changes; then the
// document that came is opened.
TEST_F(DocStoreTest, CustomStoreLoadsAgainOnlyOnceTheStoredListChanges)
{
    // Starts before the first load, so the count further down covers every message of this test.
    const test::LogCapture log;
    CustomStore& store = CustomStore::instance();
    // Plays twenty frames of a painter that asks and gets nothing, with events run between them,
    // and returns whether a load is still going on.
    const auto askedOften = [&] {
        for (int frame = 0; frame < 20; ++frame) {
            EXPECT_EQ(store.doc(), nullptr);
            test::spinEvents(5);
        }
        return store.isLoading();
    };
    EXPECT_EQ(store.doc(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !store.isLoading(); }));
    EXPECT_FALSE(askedOften()) << "nothing stored";

    // Sound JSON, but shapes is a number, so the entry cannot be read as a document.
    ASSERT_TRUE(prefs().put(DocStore::docsKey, PrefValue(std::vector<std::string> { "{\"shapes\": 7}" })));
    EXPECT_EQ(store.doc(), nullptr);
    EXPECT_TRUE(store.isLoading()) << "a list came";
    ASSERT_TRUE(test::waitUntil([&] { return !store.isLoading(); }));
    EXPECT_FALSE(askedOften()) << "an unreadable list";
    // Only a change to the document list may start a new load, not any write to the same
    // preferences.
    ASSERT_TRUE(prefs().put("deskFinds:cat", std::string("pebble")));
    EXPECT_FALSE(askedOften()) << "another key written";
    ASSERT_TRUE(prefs().reload());
    EXPECT_FALSE(askedOften()) << "the store read again as it was";
    // Three rounds of twenty frames have asked since the unreadable list came, yet it was reported
    // once.
    EXPECT_EQ(log.countContaining("DocStore: custom pet 1 of 1"), 1u);

    ASSERT_TRUE(prefs().put(DocStore::docsKey, PrefValue(std::vector<std::string> { test::customDoc("late").encode() })));
    ASSERT_TRUE(test::waitUntil([&] { return store.doc() != nullptr; }));
    EXPECT_EQ(store.doc()->name, "late");
}

TEST_F(DocStoreTest, TemperStoreNamesTheCustomPetAfterTheOpenDocument)
{
    save({ test::customDoc("a") }, 0);
    CustomStore::serveTemperPetId();
    // Until a document is open the custom pet goes by a fixed name. Afterwards the document's own
    // pet id takes its place, and other pets keep their plain name.
    EXPECT_EQ(TemperStore::identity("custom"), "custom:legacy");
    ASSERT_TRUE(test::waitUntil([] { return CustomStore::instance().doc() != nullptr; }));
    EXPECT_EQ(TemperStore::identity("custom"), "custom:id-a");
    EXPECT_EQ(TemperStore::identity("cat"), "cat");
}

TEST_F(DocStoreTest, ResetWhileLoadingIsHarmless)
{
    save({ test::customDoc("a") }, 0);
    EXPECT_EQ(CustomStore::instance().doc(), nullptr);
    // The load begun one line up is still under way. Its late answer must not reach the store
    // after the reset.
    CustomStore::resetForTests();
    test::spinEvents();
    // A document here would mean the old answer got through. This call also starts a new load, and
    // the wait below shows that the reset store can still finish one.
    EXPECT_EQ(CustomStore::instance().doc(), nullptr);
    ASSERT_TRUE(test::waitUntil([] { return CustomStore::instance().doc() != nullptr; }));
}

}
}
