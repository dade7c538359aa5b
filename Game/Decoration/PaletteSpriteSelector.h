#pragma once
// PaletteSpriteSelector: an object whose size is its scale is drawn with one of a palette's sprite
// prefabs. SpriteSize states a prefab's nominal size (absolute values), SpriteVisualLink names the child
// that carries a prefab's visuals. Main thread.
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

class SCRIPT_ATTR(Serializable) PaletteEntry final : public System::Object
{
    SCRIPT_CLASS(PaletteEntry, System::Object)

public:
    void Ctor();

    Ref<QuarnEngine::GameObject> prefab;
    float weight = 1.0f;
};

class SCRIPT_ATTR(Serializable) SpritePalette final : public System::Object
{
    SCRIPT_CLASS(SpritePalette, System::Object)

public:
    void Ctor();

    Ref<System::Collections::Generic::List<PaletteEntry>> entries;
    // The last selection's score of each entry, in entry order.
    Ref<System::Collections::Generic::List<float>> scores;
    // The key a terrain grid's fill rule finds its piece group by.
    Ref<System::String> name;
};

// A prefab's nominal size (absolute values).
class SpriteSize final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SpriteSize, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    // (|x|, |y|): a mirrored sprite keeps its size.
    Vector2 GetSize();
    // The size of the SpriteSize on the prefab's visual (SpriteVisualLink.VisualOf) or one of its
    // descendants, inactive ones too; (0, 0) without a prefab or a SpriteSize.
    static Vector2 OfPrefab(Ref<QuarnEngine::GameObject> prefab);

    Vector2 size{1.0f, 1.0f};
};

// Names the object under which a prefab's sprite and SpriteSize sit.
class SpriteVisualLink final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SpriteVisualLink, QuarnEngine::MonoBehaviour)

public:
    // The visual the prefab's link names; the prefab itself without a link or with an empty one.
    static Ref<QuarnEngine::GameObject> VisualOf(Ref<QuarnEngine::GameObject> prefab);

    Ref<QuarnEngine::GameObject> visual;
};

// Marks a palette sprite's instance among a selector's children (an instance spawned by a placeholder
// is found through the placeholder first).
class PaletteSpriteInstance final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PaletteSpriteInstance, QuarnEngine::MonoBehaviour)
};

// Marks the ancestor whose scale a selector with useParentScale matches.
class PaletteScaleSource final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PaletteScaleSource, QuarnEngine::MonoBehaviour)
};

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
