/*
 * Fills a descriptor's fields from the constructor's arguments.
 */
#include "Game/LevelCatalog/Descriptors/CatalogDescriptor.h"

namespace Brenvik
{
using System::Collections::Generic::List;

void CatalogDescriptor::Ctor(Ref<System::String> id_, Ref<System::String> source_, Ref<System::String> groupKey_,
                             Ref<List<System::String>> prerequisiteIds_)
{
    id = id_;
    source = source_;
    groupKey = groupKey_;
    // Null becomes a new empty list, so readers can loop unchecked; a given list is shared, not
    // copied.
    prerequisiteIds = prerequisiteIds_.IsNull() ? ScriptRuntime::New<List<System::String>>() : prerequisiteIds_;
}
} // namespace Brenvik
