#include "Game/LevelCatalog/LevelList.h"

namespace Brenvik
{
using System::Collections::Generic::List;

void CatalogDescriptor::Ctor(Ref<System::String> id_, Ref<System::String> source_, Ref<System::String> groupKey_,
                             Ref<List<System::String>> prerequisiteIds_)
{
    id = id_;
    source = source_;
    groupKey = groupKey_;
    prerequisiteIds = prerequisiteIds_.IsNull() ? ScriptRuntime::New<List<System::String>>() : prerequisiteIds_;
}

void LevelDescriptor::Ctor(Ref<System::String> id_, Ref<System::String> source_, Ref<System::String> groupKey_,
                           Ref<List<System::String>> prerequisiteIds_, int32_t kind_)
{
    CatalogDescriptor::Ctor(id_, source_, groupKey_, prerequisiteIds_);
    kind = kind_;
}

Ref<List<CatalogDescriptor>> LevelList::get_Descriptors()
{
    if (descriptors.IsNull())
        descriptors = ScriptRuntime::New<List<CatalogDescriptor>>();
    return descriptors;
}
} // namespace Brenvik
