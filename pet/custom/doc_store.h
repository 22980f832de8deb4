#pragma once

#include "pet/custom/shape_doc.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pemmo {

// The user's custom pets in the preferences store: the documents' texts in the
// user's order and the index of the open one, plus the open document's text in the
// desktop widget's data store. Storage errors never reach callers; every answer
// arrives later on the event loop.
class DocStore {
public:
    static constexpr const char* docsKey = "custom_docs";
    static constexpr const char* openKey = "custom_doc_open";
    // The single document of earlier versions, read only while docsKey is missing.
    static constexpr const char* legacyKey = "custom_shape_doc";
    static constexpr const char* widgetKey = "customDoc";

    using DocsDone = std::function<void(std::vector<ShapeDoc> docs)>;
    using IndexDone = std::function<void(std::int64_t index)>;
    using Done = std::function<void()>;

    // The readable documents in stored order; an unreadable entry is skipped (with one
    // log line) and kept as it is by every later save. Without
    // a stored list, the legacy document (if readable) is saved as the only one.
    static void load(DocsDone done);
    // The stored open index, unclamped; 0 when missing or unreadable.
    static void openIndex(IndexDone done);
    // Writes the documents (then the stored texts that could not be read) and the open
    // index as given, then publishes the open one.
    static void save(std::vector<ShapeDoc> docs, std::int64_t openIndex, Done done = {});
    // Stores the document's text, or "" for none, for the desktop widget.
    static void publish(std::optional<ShapeDoc> doc, Done done = {});

    // The index clamped to a list of count items; 0 for an empty list.
    [[nodiscard]] static std::size_t clampedIndex(std::int64_t index, std::size_t count);
};

}
