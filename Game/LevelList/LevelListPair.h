#pragma once
// One (group, item) pair of the level catalogue, as the level list builder collects them. Main thread.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class CatalogEntry;
class LevelGroup;

// One (group, item) pair of the catalogue.
class LevelListPair final : public System::Object
{
    SCRIPT_CLASS(LevelListPair, System::Object)

public:
    Ref<LevelGroup> group;
    Ref<CatalogEntry> item;
};
} // namespace Brenvik
