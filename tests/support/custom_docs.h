#pragma once

#include "pet/custom/custom_store.h"
#include "pet/custom/doc_store.h"
#include "pet/custom/shape_doc.h"
#include "toolkit/prefs_store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pemmo::test {

// The custom store starts over for the life of the guard, and again after it.
class FreshCustomStore {
public:
    FreshCustomStore() { CustomStore::resetForTests(); }
    ~FreshCustomStore() { CustomStore::resetForTests(); }
    FreshCustomStore(const FreshCustomStore&) = delete;
    FreshCustomStore& operator=(const FreshCustomStore&) = delete;
};

// A custom pet's small shape document named `name`, whose pet id is "id-" and the name.
inline ShapeDoc customDoc(const std::string& name)
{
    CustomShape shape;
    shape.points = { { 1.0, 2.0 }, { 30.0, 4.0 }, { 5.0, 60.0 } };
    return ShapeDoc::make(512, { 200.0, 230.0 }, { 312.0, 230.0 }, std::nullopt, name, { shape },
        ShapeDoc::defaultFlatEyeColor, std::nullopt, ShapeDoc::defaultFlatPupilColor, "id-" + name);
}

// Puts the documents in the preferences store with document `open` open, as the editor
// leaves them; the custom store reads them from there.
[[nodiscard]] inline bool storeCustomDocs(PrefsStore& prefs, const std::vector<ShapeDoc>& docs, std::int64_t open = 0)
{
    std::vector<std::string> texts;
    for (const ShapeDoc& doc : docs)
        texts.push_back(doc.encode());
    return prefs.put(DocStore::docsKey, PrefValue(std::move(texts))) && prefs.put(DocStore::openKey, PrefValue(open));
}

}
