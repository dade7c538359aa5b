#pragma once
// The level list the catalogue is built from: descriptors in list order. A plain descriptor of neither the level nor
// the side class is kept in the list and becomes a null entry of the catalogue. Main thread.
#include "Game/LevelCatalog/Descriptors/CatalogDescriptor.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelList final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelList, Ostrevan::ExtendedBehaviour)

public:
    // Made on first use.
    Ref<System::Collections::Generic::List<CatalogDescriptor>> get_Descriptors();
    void Add(Ref<CatalogDescriptor> descriptor) { get_Descriptors()->Add(descriptor); }

    Ref<System::Collections::Generic::List<CatalogDescriptor>> descriptors;
};
} // namespace Brenvik
