/*
 * Keeps the list of custom documents and the index of the open one in the preferences, and passes
 * the open document on to the widget. Loading, reading the index and saving each go through
 * `postLater` and look the store up only when the posted step runs. A load falls back on the
 * legacy entry, which it saves as a list before it reports. A save writes the list, then the
 * index, and then publishes.
 */
#include "pet/custom/doc_store.h"

#include "pet/host_link/widget_bridge.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/post_later.h"
#include "toolkit/prefs_store.h"

#include <QtGlobal>

#include <string>
#include <variant>

namespace pemmo {

namespace {

// Skipped texts close the gap: if the second of three is unreadable, the third becomes document 1,
// counted from 0. A save puts the readable ones first, so from then on positions here and in the
// stored list agree.
std::vector<ShapeDoc> decodedDocs(const std::vector<std::string>& texts)
{
    std::vector<ShapeDoc> docs;
    docs.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (std::optional<ShapeDoc> doc = ShapeDoc::decode(texts[i]))
            docs.push_back(std::move(*doc));
        else
            qWarning("DocStore: custom pet %zu of %zu (%zu bytes) is unreadable or over the limits; it is kept as it is",
                i + 1, texts.size(), texts[i].size());
    }
    return docs;
}

// The stored texts that no document could be read from: a save keeps them,
// unchanged, after the documents, so a damaged or newer document is never lost.
std::vector<std::string> unreadableTexts(const PrefsStore& store)
{
    std::vector<std::string> kept;
    if (const std::optional<std::vector<std::string>> texts = store.getTextList(DocStore::docsKey)) {
        for (const std::string& text : *texts) {
            if (!ShapeDoc::decode(text))
                kept.push_back(text);
        }
    }
    return kept;
}

}

void DocStore::load(DocsDone done)
{
    postLater([done = std::move(done)]() mutable {
        const PrefsStore* store = EnginePrefs::store();
        if (!store) {
            if (done)
                done({});
            return;
        }
        // A stored list settles the matter even if it has the wrong type or nothing readable in
        // it; the legacy entry counts only when there is no list entry at all.
        const std::optional<PrefValue> stored = store->get(docsKey);
        if (stored) {
            const auto* texts = std::get_if<std::vector<std::string>>(&*stored);
            if (done)
                done(texts ? decodedDocs(*texts) : std::vector<ShapeDoc> {});
            return;
        }
        const std::optional<std::string> legacy = store->getText(legacyKey);
        std::optional<ShapeDoc> doc = legacy ? ShapeDoc::decode(*legacy) : std::nullopt;
        if (!doc) {
            if (done)
                done({});
            return;
        }
        // `save` takes the list by value, so the callback holds its own copy to report. `done`
        // waits until the save has published the document.
        std::vector<ShapeDoc> docs { *doc };
        save(docs, 0, [docs, done = std::move(done)]() mutable {
            if (done)
                done(std::move(docs));
        });
    });
}

void DocStore::openIndex(IndexDone done)
{
    postLater([done = std::move(done)] {
        const PrefsStore* store = EnginePrefs::store();
        // Without a store or an entry this is 0, the first document. The value is passed on
        // unclamped, because the number of documents is not known here.
        const std::int64_t index = store ? store->getInt(openKey).value_or(0) : 0;
        if (done)
            done(index);
    });
}

// `done` tells that the steps have run, not that they succeeded: without a store, or after a
// failed write, the document is still published.
void DocStore::save(std::vector<ShapeDoc> docs, std::int64_t openIndex, Done done)
{
    postLater([docs = std::move(docs), openIndex, done = std::move(done)]() mutable {
        if (PrefsStore* store = EnginePrefs::store()) {
            std::vector<std::string> texts;
            texts.reserve(docs.size());
            for (const ShapeDoc& doc : docs)
                texts.push_back(doc.encode());
            // This has to read the old list before the put below replaces it, or the unreadable
            // texts would be lost.
            for (std::string& text : unreadableTexts(*store))
                texts.push_back(std::move(text));
            // A failed write stops the rest; the widget still hears of the open document.
            if (store->put(docsKey, PrefValue(std::move(texts))))
                store->put(openKey, PrefValue(openIndex));
        }
        // The texts are encoded by now, so the open document can be moved out of the list.
        std::optional<ShapeDoc> open;
        if (!docs.empty())
            open = std::move(docs[clampedIndex(openIndex, docs.size())]);
        publish(std::move(open), std::move(done));
    });
}

void DocStore::publish(std::optional<ShapeDoc> doc, Done done)
{
    const std::string text = doc ? doc->encode() : std::string();
    WidgetBridge::instance().saveValue(widgetKey, Value(text), [done = std::move(done)](const Result<Value>&) {
        // No widget data store is not an error worth telling anyone about.
        if (done)
            done();
    });
}

std::size_t DocStore::clampedIndex(std::int64_t index, std::size_t count)
{
    // Of 3 documents, index -1 gives 0 and index 7 gives 2. For an empty list the 0 is no valid
    // position, so callers test for emptiness before they use it.
    if (count == 0 || index <= 0)
        return 0;
    const auto last = static_cast<std::int64_t>(count) - 1;
    return static_cast<std::size_t>(index > last ? last : index);
}

}
