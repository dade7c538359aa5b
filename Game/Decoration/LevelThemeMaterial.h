#pragma once
// LevelThemeMaterial: dresses the shared material of its renderer for the current level: the theme
// record whose texture carries the level's key gives the theme texture and two colours, (a.x, a.y, 0, 0)
// and (b.x, b.y, 1, 1); without one the material gets no texture, (0,0,0,0) and (1,1,1,1). Every renderer
// sharing the material shows the theme. Reapplied whenever the level source notifies. Main thread.
#include "Game/Decoration/LevelTextureRecord.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class LevelSource;

class LevelThemeMaterial final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelThemeMaterial, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kTextureProperty = "_ThemeTex";
    SCRIPT_HIDDEN static constexpr const char* kColourA = "_ThemeScaleOffsetA";
    SCRIPT_HIDDEN static constexpr const char* kColourB = "_ThemeScaleOffsetB";

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void ApplyTheme(Ref<System::String> key);
    // Without an entry: the clearing values.
    void ApplyEntry(Ref<LevelTextureRecord> entry);

    Ref<LevelTextureList> themes;
    Ref<LevelSource> levelSource;
};
} // namespace Brenvik
