#pragma once
// A side entry the entry presenter shows in place of a level; status 1 marks it seen.
#include "Game/LevelCatalog/CatalogEntry.h"
#include "Game/LevelCatalog/SideEntry.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class PresentedEntry final : public SideEntry
{
    SCRIPT_CLASS(PresentedEntry, SideEntry)
};
} // namespace Brenvik
