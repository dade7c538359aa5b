/*
 * Turns the current level's number into an image fill. Start-up waits for the level source and the
 * broadcaster, and only then looks up the image. Each refresh reads the level from the source anew
 * and passes it through FillOf, so no level is kept between refreshes.
 */
#include "Game/LevelList/LevelNumberFill.h"

#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"

namespace Brenvik
{
Ref<System::Object> LevelNumberFill::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> LevelNumberFill::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<LevelSource>(this, levelSource),
                                       ResolveComponent<StateBroadcaster>(this, refreshSource));
    image = GetComponent<QuarnEngine::UI::Image>();
}

float LevelNumberFill::FillOf(Ref<PlayableEntry> level)
{
    // A null level gets this value too, because the cast below then yields null.
    const float fallback = 1.0f / static_cast<float>(kFullLevel);
    if (!ScriptRuntime::As<LevelEntry>(level))
        return fallback;
    try
    {
        // Both operands are made float first, since integer division would give 0 for 0 to 59; id
        // "15" gives 15 / 60 = 0.25.
        return static_cast<float>(Ostrevan::InvariantFormat::ParseInt(level->get_Id())) / static_cast<float>(kFullLevel);
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        QuarnEngine::Debug::LogError(System::String::Concat(SCRIPT_STR(kBadNumber).Get(), level->get_Id().Get()));
        return fallback;
    }
}

void LevelNumberFill::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // Initialize sets the image only after its wait, so a refresh before that changes nothing.
    if (!Ostrevan::DependencyReadiness::IsInitializationComplete(levelSource) || !image)
        return;
    image->set_fillAmount(FillOf(levelSource->get_CurrentLevel()));
}
} // namespace Brenvik
