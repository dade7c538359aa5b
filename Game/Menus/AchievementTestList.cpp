/*
 * Builds a list of achievements whose buttons push progress to the game service by hand. The
 * builder instantiates one entry per achievement and hands it the achievement as its model; the
 * item on that entry changes the progress, and the button on it forwards clicks to the item and
 * redraws its label. The initialisation routines run in steps, because each later step uses what
 * an earlier one fetched.
 */
#include "Game/Menus/AchievementTestList.h"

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

namespace
{
std::string ProgressText(float value)
{
    return ScriptRuntime::FormatSingleToUtf8(value, "");
}

std::string IdText(const Ref<GamersNetworkAchievement>& achievement)
{
    // A null id gives empty text, but the achievement itself must not be null; both callers test
    // that first.
    return achievement->id ? achievement->id->ToUtf8() : std::string();
}
} // namespace

Ref<System::Object> AchievementListBuilder::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> AchievementListBuilder::InitializeSteps()
{
    // Fetched ahead of the base routine, since BuildEntries reads its achievements as soon as that
    // routine is done.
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
        // A null achievement list leaves the builder without entries and is no error.
        for (int32_t i = 0; achievements && i < achievements->Count(); ++i)
        {
            Ref<QuarnEngine::GameObject> entry =
                Pool::Instantiate(entryPrefab, get_transform(), Pool::OptionalVector(), Pool::OptionalRotation(),
                                  Pool::OptionalVector(), Ref<System::String>(), Pool::kActivateLikePrefab);
            Ref<AchievementProgressItem> view = entry->GetComponent<AchievementProgressItem>();
            // A prefab without the item component stops the build with an exception, which passes
            // through the catch below.
            if (view.IsNull())
                ScriptRuntime::ThrowNullReference();
            view->SetModel((*achievements)[i]);
        }
    }
    catch (...)
    {
        // The batch is ended on this path too, so a failed entry does not leave it open; the
        // exception then goes on to the caller.
        batch.Dispose();
        throw;
    }
    batch.Dispose();
}

Ref<System::Object> AchievementProgressItem::OnInitialize()
{
    services = GamersNetwork::get_Instance();
    return Ostrevan::ModelView<GamersNetworkAchievement>::OnInitialize();
}

void AchievementProgressItem::AddProgress()
{
    Ref<GamersNetworkAchievement> achievement = get_Model();
    if (!achievement)
        return;
    // From 95 the sum 105 is cut to 100, and from -20 the sum -10 is raised to 0.
    const float value = QuarnEngine::Mathf::Clamp(achievement->get_Progress() + kStep, 0.0f, 100.0f);
    services->ReportProgress(achievement, value);
    // The progress is read from the achievement again instead of printing value, so the log shows
    // what the report left there.
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(
        kLogPrefix + IdText(achievement) + kLogMiddle + ProgressText(achievement->get_Progress()))));
}

Ref<System::Object> AchievementProgressButton::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> AchievementProgressButton::InitializeSteps()
{
    // The base routine and the search for the item are yielded together, and the label is looked
    // up after both.
    co_yield Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(),
                                      ResolveComponent<AchievementProgressItem>(this, item));
    text = GetComponentInChildren<Veldtype::VLD_Text>();
}

void AchievementProgressButton::OnRefresh()
{
    ButtonClickHandler::OnRefresh();
    // The test of text comes first, so item is not touched while there is no label; an item
    // without a model keeps the old text.
    if (!text || !item->get_Model())
        return;
    Ref<GamersNetworkAchievement> achievement = item->get_Model();
    text->set_text(System::String::FromUtf8(kTextPrefix + IdText(achievement) + kTextMiddle +
                                            ProgressText(achievement->get_Progress()) + kTextSuffix));
}

void AchievementProgressButton::OnClick()
{
    item->AddProgress();
    // Redrawn after the report, so the label carries the new progress.
    OnRefresh();
}
} // namespace Brenvik
