#pragma once
// PaletteSpriteSelector: an object whose size is its scale is drawn with one of a palette's sprite prefabs, the
// one whose nominal size (SpriteSize) best matches. Main thread.
#include "Game/Decoration/Palettes/SpritePalette.h"
#include "Game/Decoration/Palettes/SpriteSize.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Ostrevan
{
class PrefabPlaceholder;
} // namespace Ostrevan

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;

// Draws its object with the palette's prefab whose nominal size (SpriteSize) best matches the scale,
// weighing the aspect ratio's relative error (aspectWeight) against the mean relative error of width and
// height, ties broken by a weighted random choice on the library's shared generator. The winner's instance
// replaces every child of the object. With rotateWithObject an object turned by about a quarter turn gets
// the turned proportions, counter-rotated to stay upright. A selection runs in the Update after MarkDirty;
// a target width or height of 0 keeps the current instance, with a warning.
// A terrain grid's decoration pieces are such objects: the grid's piece prefab carries the selector whose
// named palettes are the piece groups, a placed piece gets its group as paletteIndex, its footprint as
// scale and is marked dirty, and each entry's SpriteSize is its footprint in cells.
class PaletteSpriteSelector final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PaletteSpriteSelector, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kInstanceName = "Palette Sprite";

    void Ctor();
    bool get_dirty() { return dirty; }
    void set_dirty(bool value) { dirty = value; }
    void MarkDirty() { dirty = true; }
    void Update();

    Ref<QuarnEngine::Transform> GetScaleSource();
    Vector2 GetTargetSize(ScriptRuntime::Out<QuarnEngine::Quaternion> rotation);
    Ref<QuarnEngine::GameObject> ChoosePrefab(float width, float height);
    void ComputeScores(float width, float height);
    float Score(Ref<SpriteSize> sizeComponent, float width, float height, float aspect);
    Ref<QuarnEngine::GameObject> ReplaceInstance(Ref<QuarnEngine::GameObject> prefab);

    float aspectWeight = 0.7f;
    Ref<QuarnEngine::Transform> currentInstance;
    Ref<QuarnEngine::Transform> scaleSourceTransform;
    bool dirty = false;
    Ref<System::Collections::Generic::List<SpritePalette>> palettes;
    int32_t paletteIndex = 0;
    bool rotateWithObject = true;
    bool useParentScale = false;

private:
    void Select();
    // The palette in use (paletteIndex clamped and stored back); null without palettes.
    Ref<SpritePalette> CurrentPalette();
    // The first placeholder among the children, else the first marked instance; currentInstance is set.
    SCRIPT_HIDDEN Ref<Ostrevan::PrefabPlaceholder> FindCurrentInstance();
};
} // namespace Brenvik
