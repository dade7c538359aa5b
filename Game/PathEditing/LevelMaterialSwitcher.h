#pragma once
// LevelMaterialSwitcher: gives every renderer below its object (inactive ones included) the special
// material while the level editor paints paths, else the default material. With the
// special material on, the record of the current level (its texture named by the level's key) gives the
// material its level texture and four floats, one for each component of its two vectors; a level without
// a record clears the texture and sets the colours (0,0,0,0) and (1,1,1,1). The default material is never
// written. Main thread.
#include "Game/Decoration/LevelTextureRecords.h"
#include "Game/EditorModes/EditorToolMode.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Material.h"

namespace Brenvik
{
class LevelEditor;
class LevelSource;

class LevelMaterialSwitcher final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelMaterialSwitcher, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kTextureProperty = "_LevelTex";
    SCRIPT_HIDDEN static constexpr const char* kValueAX = "_LevelValueAX";
    SCRIPT_HIDDEN static constexpr const char* kValueAY = "_LevelValueAY";
    SCRIPT_HIDDEN static constexpr const char* kValueBX = "_LevelValueBX";
    SCRIPT_HIDDEN static constexpr const char* kValueBY = "_LevelValueBY";
    SCRIPT_HIDDEN static constexpr const char* kColourA = "_LevelColorA";
    SCRIPT_HIDDEN static constexpr const char* kColourB = "_LevelColorB";

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    bool HasTexture(Ref<System::String> name) { return LevelTextureRecords::Has(textures, name); }
    Ref<LevelTextureRecord> FindTexture(Ref<System::String> name) { return LevelTextureRecords::FindOrAdd(textures, name); }
    void ApplyTexture(Ref<LevelTextureRecord> record);

    Ref<LevelEditor> modeSource;
    Ref<QuarnEngine::Material> specialMaterial;
    Ref<QuarnEngine::Material> defaultMaterial;
    Ref<LevelTextureList> textures;
    Ref<LevelSource> levelProvider;
};
} // namespace Brenvik
