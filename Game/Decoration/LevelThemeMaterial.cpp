/*
 * Carries the current level's theme onto the renderer's shared material. Initialization resolves
 * the level source; a refresh then turns the level into a key, the key into a record, and the
 * record into a texture and two colours. Without a matching record the clearing values are
 * written, so the theme of the level before does not stay on.
 */
#include "Game/Decoration/LevelThemeMaterial.h"

#include "Game/Decoration/LevelTextureRecords.h"
#include "Game/LevelState/LevelSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Renderer.h"

namespace Brenvik
{
void LevelThemeMaterial::Ctor()
{
    themes = ScriptRuntime::New<LevelTextureList>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> LevelThemeMaterial::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<LevelSource>(this, levelSource));
}

void LevelThemeMaterial::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // A refresh can come before the source is ready or has a level; the material is then left as
    // it is.
    if (!Ostrevan::DependencyReadiness::IsInitializationComplete(levelSource) || !levelSource->get_HasLevel())
        return;
    ApplyTheme(LevelTextureRecords::KeyOf(levelSource->get_CurrentLevel()));
}

void LevelThemeMaterial::ApplyTheme(Ref<System::String> key)
{
    // Has is asked first because FindOrAdd would append an empty record for a level without a
    // theme, and would fail on a null list.
    ApplyEntry(LevelTextureRecords::Has(themes, key) ? LevelTextureRecords::FindOrAdd(themes, key)
                                                      : Ref<LevelTextureRecord>());
}

void LevelThemeMaterial::ApplyEntry(Ref<LevelTextureRecord> entry)
{
    Ref<QuarnEngine::Renderer> renderer = GetComponent<QuarnEngine::Renderer>();
    Ref<QuarnEngine::Material> material = renderer ? renderer->get_sharedMaterial() : Ref<QuarnEngine::Material>();
    if (!material)
        return;
    if (!entry)
    {
        LevelTextureRecords::ApplyNone(material, SCRIPT_STR(kTextureProperty), SCRIPT_STR(kColourA), SCRIPT_STR(kColourB));
        return;
    }
    material->SetTexture(SCRIPT_STR(kTextureProperty), entry->texture);
    // With a record's default values the colours are (100, -5, 0, 0) and (-1, 1, 1, 1); the last
    // two components equal those of the clearing colours.
    material->SetColor(SCRIPT_STR(kColourA), QuarnEngine::Color{entry->valuesA.x, entry->valuesA.y, 0.0f, 0.0f});
    material->SetColor(SCRIPT_STR(kColourB), QuarnEngine::Color{entry->valuesB.x, entry->valuesB.y, 1.0f, 1.0f});
}
} // namespace Brenvik
