/*
 * Fetches the shape's name only for the custom style, and passes an empty one when no shape
 * document is open.
 */
#include "pet/ui/pet_title.h"

#include "pet/custom/custom_store.h"
#include "pet/mind/pet_names.h"

namespace pemmo {

std::string shownPetName(EyeStyle style)
{
    std::string shapeName;
    if (style == EyeStyle::custom)
        if (const ShapeDoc* doc = CustomStore::instance().doc())
            shapeName = doc->name;
    return stylename::petName(PetNames::instance(), style, shapeName);
}

}
