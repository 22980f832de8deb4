#pragma once

#include "pet/custom/doc_silhouette.h"
#include "pet/custom/drawn_doc.h"
#include "pet/custom/shape_doc.h"
#include "toolkit/prefs_store.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace pemmo {

// The open custom document, which the painters read every frame, held as the pet draws
// it (`drawnDoc`: simplified within what a drawing may cost); one whose drawing would
// cost more even so is held as it is, said once, and not drawn. The first reads
// answer nothing and start a load; once a document arrives it is kept for the life
// of the process and listeners hear `changed`. A load that finds none (none stored, or
// none readable) is not tried again until the stored documents change.
class CustomStore : public QObject {
    Q_OBJECT
public:
    explicit CustomStore(QObject* parent = nullptr);

    // The engine's shared store, made on first use.
    static CustomStore& instance();
    // Forgets the shared store; for tests.
    static void resetForTests();
    // Lets the temper store name the custom pet after the open document.
    static void serveTemperPetId();

    // The open document, or null; starts a load when none is held and none runs.
    const ShapeDoc* doc();
    bool isLoading() const { return m_loading; }
    // Whether the open document's drawing is within what a drawing may cost
    // (`DrawingWork::isWithinBounds`); the painters draw the plain body for one that is not.
    [[nodiscard]] bool isDrawable() const { return m_drawable.load(std::memory_order_relaxed); }
    // One drawing of the open document took `ms`: past `drawn_doc::longestDrawingMs` the plain
    // body stands in for it from then on, said once. Called from the thread that drew it,
    // while this store's own thread waits for the drawing.
    void drawingTook(std::int64_t ms);
    [[nodiscard]] std::int64_t longestDrawingMs() const { return m_longestDrawingMs; }
    // What `drawingTook` lets pass; for tests.
    void setLongestDrawingMsForTests(std::int64_t ms) { m_longestDrawingMs = ms; }
    // What drawing the open document costs; nothing while there is none.
    [[nodiscard]] const DrawingWork& work() const { return m_work; }
    // Where the open document's drawing inks; null while there is none, or it is not drawn.
    [[nodiscard]] const DocSilhouette* silhouette() const { return m_silhouette ? &*m_silhouette : nullptr; }
    // Tells the documents opened in this process apart: a new number for each document
    // any store opens, so that what a painter worked out from one is never taken for another's.
    [[nodiscard]] std::uint64_t docNumber() const { return m_docNumber; }

signals:
    // A document arrived.
    void changed();

private:
    // The stored documents as a load found them, or as they are now.
    struct Stored {
        // The store's revision; 0 without a store.
        std::uint64_t revision = 0;
        std::optional<PrefValue> docs;
        std::optional<PrefValue> legacy;
    };

    void load();
    static Stored stored();
    // Whether the stored documents are those a load found nothing in.
    bool isFoundEmpty();

    std::optional<ShapeDoc> m_doc;
    std::optional<DocSilhouette> m_silhouette;
    DrawingWork m_work;
    // Written by a drawing thread too (`drawingTook`).
    std::atomic<bool> m_drawable = false;
    std::int64_t m_longestDrawingMs = drawn_doc::longestDrawingMs;
    std::uint64_t m_docNumber = 0;
    bool m_loading = false;
    // What the load under way, then the last load that found no document, read.
    std::optional<Stored> m_loaded;
};

}
