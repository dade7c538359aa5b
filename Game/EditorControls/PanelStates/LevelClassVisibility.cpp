/*
 * Maps the current level's record class to a small index and shows the control when that index is
 * among allowedClasses. Until the level source has resolved and initialised, the control is
 * hidden.
 */
#include "Game/EditorControls/PanelStates/LevelClassVisibility.h"

#include "Game/LevelCatalog/DownloadedLevelEntry.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelCatalog/UserLevelEntry.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"

namespace Brenvik
{
int32_t LevelRecordClasses::IndexOf(const Ref<PlayableEntry>& level)
{
    if (ScriptRuntime::As<LevelEntry>(level))
        return 0;
    if (ScriptRuntime::As<UserLevelEntry>(level))
        return 1;
    if (ScriptRuntime::As<DownloadedLevelEntry>(level))
        return 2;
    // A null level or a record of another class ends here.
    return kNone;
}

void LevelClassVisibility::Ctor()
{
    allowedClasses = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    TypedUiVisibilityController<ICurrentLevelSource>::Ctor();
}

void LevelClassVisibility::OnRefresh()
{
    TypedUiVisibilityController<ICurrentLevelSource>::OnRefresh();
    if (!target || !Ostrevan::DependencyReadiness::IsInitializationComplete(Ref<System::Object>(target.GetObject())))
    {
        SetVisible(false);
        return;
    }
    const int32_t index = LevelRecordClasses::IndexOf(target->GetCurrentLevel());
    // A UserLevelEntry gives 1, so a list of 0 and 1 shows the control and a list of 0 and 2 hides
    // it. Testing kNone separately keeps unknown records hidden whatever the list holds.
    SetVisible(index != LevelRecordClasses::kNone && allowedClasses->Contains(index));
}
} // namespace Brenvik
