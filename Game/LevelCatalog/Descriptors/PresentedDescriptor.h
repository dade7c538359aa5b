#pragma once
// A side entry the menus present (a story page, a tutorial screen) in place of starting a level.
#include "Game/LevelCatalog/Descriptors/SideDescriptor.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class PresentedDescriptor final : public SideDescriptor
{
    SCRIPT_CLASS(PresentedDescriptor, SideDescriptor)
};
} // namespace Brenvik
