#pragma once
// PortalPassageStatistics: counts, per object (its statistics number), the passages it made one after
// another through the same portal pair in the same direction and in the opposite direction, and keeps
// the largest run of each. Growing maximum raises MaximumGrown (same, opposite) and tells the change
// listeners. The portals are taken as components: they live in the level runtime above. Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Component.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

using PassageMaxima = System::Action<int32_t, int32_t>; // (same direction, opposite direction)

class PortalPassageRun final : public System::Object
{
    SCRIPT_CLASS(PortalPassageRun, System::Object)

public:
    int32_t number = 0;
    Ref<QuarnEngine::Component> lastExit;
    Ref<QuarnEngine::Component> lastEntry;
    int32_t sameDirection = 0;
    int32_t oppositeDirection = 0;
};

class PortalPassageStatistics final : public Ostrevan::Singleton<PortalPassageStatistics>
{
    SCRIPT_CLASS(PortalPassageStatistics, Ostrevan::Singleton<PortalPassageStatistics>)

public:
    void Ctor();

    // One completed passage of the object through entry, out of exit.
    void RecordPassage(int32_t objectNumber, Ref<QuarnEngine::Component> exit, Ref<QuarnEngine::Component> entry);

    SCRIPT_STATIC_EVENT_ON(MaximumGrown, MaximumGrown, PassageMaxima)

    Ref<System::Collections::Generic::List<PortalPassageRun>> runs;
    int32_t maxSameDirection = 0;
    int32_t maxOppositeDirection = 0;
    static inline Ref<PassageMaxima> MaximumGrown;
};
} // namespace Brenvik
