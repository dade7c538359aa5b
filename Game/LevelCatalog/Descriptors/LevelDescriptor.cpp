/*
 * Lets the base constructor fill the common fields, then adds the kind.
 */
#include "Game/LevelCatalog/Descriptors/LevelDescriptor.h"

#include "Game/LevelCatalog/Descriptors/CatalogDescriptor.h"

namespace Brenvik
{
using System::Collections::Generic::List;

void LevelDescriptor::Ctor(Ref<System::String> id_, Ref<System::String> source_, Ref<System::String> groupKey_,
                           Ref<List<System::String>> prerequisiteIds_, int32_t kind_)
{
    CatalogDescriptor::Ctor(id_, source_, groupKey_, prerequisiteIds_);
    // Stored as given; values other than 0 and 1 are not rejected here.
    kind = kind_;
}
} // namespace Brenvik
