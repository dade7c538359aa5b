/*
 * Creates the descriptor list on the first request, so readers and Add work before anything has
 * been stored.
 */
#include "Game/LevelCatalog/LevelList.h"

#include "Game/LevelCatalog/Descriptors/CatalogDescriptor.h"

namespace Brenvik
{
using System::Collections::Generic::List;

Ref<List<CatalogDescriptor>> LevelList::get_Descriptors()
{
    if (descriptors.IsNull())
        descriptors = ScriptRuntime::New<List<CatalogDescriptor>>();
    return descriptors;
}
} // namespace Brenvik
