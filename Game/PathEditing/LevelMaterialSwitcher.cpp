/*
 * Chooses the material of all renderers below the object from the editor's mode, and in path mode
 * also fills the special material from the current level's record. Initialisation resolves the
 * editor and the level source; a refresh without an editor falls back to the default material, and
 * one without a level leaves the special material's properties as they were.
 */
#include "Game/PathEditing/LevelMaterialSwitcher.h"

#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelState/LevelSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Renderer.h"

namespace Brenvik
{
void LevelMaterialSwitcher::Ctor()
{
    textures = ScriptRuntime::New<LevelTextureList>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> LevelMaterialSwitcher::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                     ResolveComponent<LevelEditor>(this, modeSource),
                                     ResolveComponent<LevelSource>(this, levelProvider));
}

void LevelMaterialSwitcher::OnRefresh()
{
    Ref<System::Array<QuarnEngine::Component>> renderers =
        GetComponentsInChildren(ScriptRuntime::TypeOf<QuarnEngine::Renderer>(), true);
    const bool special = modeSource && modeSource->get_Mode() == EditorToolMode::Paths;
    // The renderers share the material itself rather than copies, so what ApplyTexture writes to
    // it later shows on all of them.
    for (int32_t i = 0; renderers && i < renderers->Length(); ++i)
        ScriptRuntime::Cast<QuarnEngine::Renderer>((*renderers)[i].Get())
            ->set_sharedMaterial(special ? specialMaterial : defaultMaterial);
    if (!special)
        return;
    Ostrevan::ExtendedBehaviour::OnRefresh();
    if (!levelProvider || !levelProvider->get_HasLevel())
        return;
    Ref<System::String> name = LevelTextureRecords::KeyOf(levelProvider->get_CurrentLevel());
    // FindTexture adds a record when there is none, so HasTexture is asked first; otherwise
    // looking at a level would create one and its texture would not be cleared.
    ApplyTexture(HasTexture(name) ? FindTexture(name) : Ref<LevelTextureRecord>());
}

void LevelMaterialSwitcher::ApplyTexture(Ref<LevelTextureRecord> record)
{
    if (!specialMaterial)
        return;
    if (!record)
    {
        LevelTextureRecords::ApplyNone(specialMaterial, SCRIPT_STR(kTextureProperty), SCRIPT_STR(kColourA),
                                       SCRIPT_STR(kColourB));
        return;
    }
    specialMaterial->SetTexture(SCRIPT_STR(kTextureProperty), record->texture);
    specialMaterial->SetFloat(SCRIPT_STR(kValueAX), record->valuesA.x);
    specialMaterial->SetFloat(SCRIPT_STR(kValueAY), record->valuesA.y);
    specialMaterial->SetFloat(SCRIPT_STR(kValueBX), record->valuesB.x);
    specialMaterial->SetFloat(SCRIPT_STR(kValueBY), record->valuesB.y);
}
} // namespace Brenvik
