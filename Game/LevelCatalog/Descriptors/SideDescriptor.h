#pragma once
// A side entry's descriptor in the level list: a catalogue descriptor with nothing more. Main thread.
#include "Game/LevelCatalog/Descriptors/CatalogDescriptor.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SideDescriptor : public CatalogDescriptor
{
    SCRIPT_CLASS(SideDescriptor, CatalogDescriptor)
};
} // namespace Brenvik
