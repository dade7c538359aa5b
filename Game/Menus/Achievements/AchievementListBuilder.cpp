/*
 * Fills the transform of this component with one entry per achievement known to the service.
 * OnInitialize returns a routine that takes the service, waits for the base initialisation and
 * then creates the entries in one go. Each entry gets its achievement through SetModel while the
 * batch is still open.
 */
#include "Game/Menus/Achievements/AchievementListBuilder.h"

#include "Game/Menus/Achievements/AchievementProgressItem.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <string>

namespace Brenvik
{
using OstrevanTracking::GamersNetwork;
using OstrevanTracking::GamersNetworkAchievement;

Ref<System::Object> AchievementListBuilder::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> AchievementListBuilder::InitializeSteps()
{
    // Has to be set before BuildEntries, which uses it without a null test.
    services = GamersNetwork::get_Instance();
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    BuildEntries();
}

void AchievementListBuilder::BuildEntries()
{
    using Pool = Ostrevan::PoolExtensions;
    Ref<System::Collections::Generic::List<GamersNetworkAchievement>> achievements = services->achievements;
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    try
    {
        // The list is tested for null on each pass, so a service without one gives zero entries.
        for (int32_t i = 0; achievements && i < achievements->Count(); ++i)
        {
            Ref<QuarnEngine::GameObject> entry =
                Pool::Instantiate(entryPrefab, get_transform(), Pool::OptionalVector(), Pool::OptionalRotation(),
                                  Pool::OptionalVector(), Ref<System::String>(), Pool::kActivateLikePrefab);
            Ref<AchievementProgressItem> view = entry->GetComponent<AchievementProgressItem>();
            // The entry has already been created when this throws; entries made before it stay as
            // well.
            if (view.IsNull())
                ScriptRuntime::ThrowNullReference();
            view->SetModel((*achievements)[i]);
        }
    }
    catch (...)
    {
        // Ends the batch before passing the exception on, matching the normal end below.
        batch.Dispose();
        throw;
    }
    batch.Dispose();
}
} // namespace Brenvik
