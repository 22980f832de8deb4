/*
 * Loads the stored custom document on demand and keeps it together with its drawing cost and
 * silhouette. A reader calls `doc`, which may start a load; the load runs through two nested
 * DocStore callbacks, and the inner one fills in everything before `changed` is emitted. After a
 * load that found nothing, the remembered stored values decide whether `doc` tries again. The
 * drawable flag is atomic because `drawingTook` clears it from a drawing thread.
 */
#include "pet/custom/custom_store.h"

#include "pet/custom/doc_store.h"
#include "pet/mind/temper_store.h"
#include "toolkit/engine_prefs.h"

#include <QPointer>

#include <memory>

namespace pemmo {

namespace {

// Documents opened by any store of the process so far.
std::uint64_t opened = 0;

// Holding a pointer, not the store itself, lets `resetForTests` drop it and the next `instance`
// call make a new one.
std::unique_ptr<CustomStore>& shared()
{
    static std::unique_ptr<CustomStore> store;
    return store;
}

}

CustomStore::CustomStore(QObject* parent)
    : QObject(parent)
{
}

CustomStore& CustomStore::instance()
{
    std::unique_ptr<CustomStore>& store = shared();
    if (!store)
        store = std::make_unique<CustomStore>();
    return *store;
}

void CustomStore::resetForTests()
{
    shared().reset();
}

void CustomStore::serveTemperPetId()
{
    // Captures nothing and looks the store up on each call, so it outlives a reset. A call made
    // before a document is open may start the load and answers nothing.
    TemperStore::setCustomPetId([]() -> std::optional<std::string> {
        const ShapeDoc* doc = CustomStore::instance().doc();
        if (!doc)
            return std::nullopt;
        return doc->petId;
    });
}

const ShapeDoc* CustomStore::doc()
{
    // A held document settles this at once, so later changes to the stored documents do not
    // replace it in this store.
    if (!m_doc && !m_loading && !isFoundEmpty())
        load();
    return m_doc ? &*m_doc : nullptr;
}

CustomStore::Stored CustomStore::stored()
{
    const PrefsStore* store = EnginePrefs::store();
    if (!store)
        return {};
    return { store->revision(), store->get(DocStore::docsKey), store->get(DocStore::legacyKey) };
}

bool CustomStore::isFoundEmpty()
{
    if (!m_loaded)
        return false;
    // Painters read every frame: the documents are looked at again only once the store changed.
    const PrefsStore* store = EnginePrefs::store();
    if ((store ? store->revision() : 0) == m_loaded->revision)
        return true;
    // The revision also moves when other keys change. If both entries are equal by value, the new
    // revision is remembered, so the next frame takes the short way again.
    Stored now = stored();
    if (now.docs != m_loaded->docs || now.legacy != m_loaded->legacy)
        return false;
    m_loaded->revision = now.revision;
    return true;
}

void CustomStore::drawingTook(std::int64_t ms)
{
    // The exchange lets just the first slow drawing through, so the warning is queued once per
    // opened document; the flag itself falls at once, ahead of the queued step.
    if (ms <= m_longestDrawingMs || !m_drawable.exchange(false))
        return;
    const QPointer<CustomStore> self(this);
    // The rest on the store's own thread, where its readers are.
    QMetaObject::invokeMethod(
        this,
        [self, ms] {
            if (!self || !self->m_doc)
                return;
            self->m_silhouette.reset();
            qWarning("CustomStore: drawing the custom pet \"%s\" took %lld ms (at most %lld); the plain body stands in "
                     "for it, and the pet keeps it as it is",
                self->m_doc->name.c_str(), static_cast<long long>(ms), static_cast<long long>(self->m_longestDrawingMs));
        },
        Qt::QueuedConnection);
}

void CustomStore::load()
{
    // Set before anything is posted, so that reads during the load do not start a second one.
    m_loading = true;
    // Read before the load does: a change in between is seen as one, and loaded again.
    m_loaded = stored();
    const QPointer<CustomStore> self(this);
    DocStore::load([self](std::vector<ShapeDoc> docs) {
        if (!self)
            return;
        DocStore::openIndex([self, docs = std::move(docs)](std::int64_t index) mutable {
            if (!self)
                return;
            self->m_loading = false;
            // `m_loaded` stays set here: it is the record `isFoundEmpty` compares with later.
            if (docs.empty())
                return;
            self->m_loaded.reset();
            self->m_doc = drawnDoc(std::move(docs[DocStore::clampedIndex(index, docs.size())]));
            self->m_work = DrawingWork::of(*self->m_doc);
            self->m_drawable = self->m_work.isWithinBounds();
            if (self->m_drawable) {
                self->m_silhouette = DocSilhouette::of(*self->m_doc);
            } else {
                qWarning("CustomStore: the custom pet \"%s\" is too intricate to draw (its outlines run %.0f canvas "
                         "widths, the longest %.0f; at most %.0f, and %.0f for one); the plain body stands in for it, "
                         "and the pet keeps it as it is",
                    self->m_doc->name.c_str(), self->m_work.total, self->m_work.longest, drawn_doc::longestOutlines,
                    drawn_doc::longestOutline);
            }
            // The counter belongs to the process and is not set back by `resetForTests`, so a
            // store made afterwards does not reuse a number.
            self->m_docNumber = ++opened;
            emit self->changed();
        });
    });
}

}
