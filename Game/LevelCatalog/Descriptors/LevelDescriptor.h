#pragma once
// A level's descriptor in the level list: a catalogue descriptor with a kind (0 or 1 make sense). Main thread.
#include "Game/LevelCatalog/Descriptors/CatalogDescriptor.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelDescriptor final : public CatalogDescriptor
{
    SCRIPT_CLASS(LevelDescriptor, CatalogDescriptor)

public:
    void Ctor(Ref<System::String> id_, Ref<System::String> source_, Ref<System::String> groupKey_,
              Ref<System::Collections::Generic::List<System::String>> prerequisiteIds_, int32_t kind_);

    int32_t kind = 0;
};
} // namespace Brenvik
