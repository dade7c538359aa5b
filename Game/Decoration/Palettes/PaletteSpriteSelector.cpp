/*
 * Swaps an object's child sprite for the palette prefab that comes closest to the object's scale
 * in shape and size. A dirty mark makes the next Update measure the target, score the current
 * palette's entries, pick among the lowest scores and replace the children. The scores pass from
 * ComputeScores to ChoosePrefab through the palette's own list, so they must be computed for the
 * same palette just before they are read. A zero size or an empty palette leaves the old sprite in
 * place.
 */
#include "Game/Decoration/Palettes/PaletteSpriteSelector.h"

#include "Game/Decoration/Palettes/PaletteScaleSource.h"
#include "Game/Decoration/Palettes/PaletteSpriteInstance.h"
#include "Game/Decoration/Palettes/SpriteVisualLink.h"
#include "Game/LevelData/LevelObjectKey.h"
#include "Libraries/StandardScripts/Collections/WeightedRandomList.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Pooling/PrefabPlaceholder.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"

#include <algorithm>
#include <cmath>

namespace Brenvik
{
using QuarnEngine::Quaternion;

namespace
{
// The error is relative to a, the target, which must not be 0: target 2 with candidate 3 gives |1
// - 1.5| = 0.5.
float RelativeError(float a, float b)
{
    return std::fabs(1.0f - b / a);
}
} // namespace

void PaletteSpriteSelector::Ctor()
{
    aspectWeight = 0.7f;
    palettes = ScriptRuntime::New<System::Collections::Generic::List<SpritePalette>>();
    rotateWithObject = true;
    QuarnEngine::MonoBehaviour::Ctor();
}

void PaletteSpriteSelector::Update()
{
    if (!dirty)
        return;
    // Cleared before the selection, so one that ends early is not tried again, with its warning,
    // every frame.
    dirty = false;
    Select();
}

void PaletteSpriteSelector::Select()
{
    if (!currentInstance)
        FindCurrentInstance();
    Quaternion rotation = Quaternion::get_identity();
    const Vector2 size = GetTargetSize(ScriptRuntime::Out<Quaternion>(rotation));
    // The score divides by the width, the height and their ratio: no choice is sound for a zero size.
    if (size.x == 0.0f || size.y == 0.0f)
    {
        QuarnEngine::Debug::LogWarning(SCRIPT_STR("PaletteSpriteSelector: the target size has no area; the current sprite stays."),
                                       Ref<QuarnEngine::Object>(this));
        return;
    }
    // ReplaceInstance sets position and scale but not the rotation, which is known here. It
    // returns null when nothing was chosen.
    if (Ref<QuarnEngine::GameObject> instance = ReplaceInstance(ChoosePrefab(size.x, size.y)))
        instance->get_transform()->set_localRotation(rotation);
}

Ref<Ostrevan::PrefabPlaceholder> PaletteSpriteSelector::FindCurrentInstance()
{
    // The result is non-null just for a placeholder, which ReplaceInstance has to despawn; a
    // marked instance is reported through currentInstance alone.
    if (Ref<Ostrevan::PrefabPlaceholder> placeholder = GetComponentInChildren<Ostrevan::PrefabPlaceholder>())
    {
        currentInstance = placeholder->get_transform();
        return placeholder;
    }
    Ref<PaletteSpriteInstance> marked = GetComponentInChildren<PaletteSpriteInstance>();
    currentInstance = marked ? marked->get_transform() : Ref<QuarnEngine::Transform>();
    return {};
}

Ref<QuarnEngine::Transform> PaletteSpriteSelector::GetScaleSource()
{
    if (!useParentScale)
        return get_transform();
    // The ancestor is looked up once and kept; a selector with useParentScale but no such ancestor
    // raises a null reference.
    if (!scaleSourceTransform)
    {
        Ref<PaletteScaleSource> source = GetComponentInParent<PaletteScaleSource>();
        if (!source)
            ScriptRuntime::ThrowNullReference();
        scaleSourceTransform = source->get_transform();
    }
    return scaleSourceTransform;
}

Vector2 PaletteSpriteSelector::GetTargetSize(ScriptRuntime::Out<Quaternion> rotation)
{
    Ref<QuarnEngine::Transform> source = GetScaleSource();
    const QuarnEngine::Vector3 scale = source->get_localScale();
    Vector2 size{scale.x, scale.y};
    rotation = Quaternion::get_identity();
    if (rotateWithObject)
    {
        // fmod keeps the sign, so -90 stays -90 and is then lifted to 270, which falls in the last
        // quarter below.
        float e = std::fmod(source->get_rotation().get_eulerAngles().z, 360.0f);
        if (e < 0.0f)
            e += 360.0f;
        // Each quarter is centred on a right angle, so 45 up to 135 counts as 90. A scale of (4,
        // 1) turned by 90 covers 1 by 4 upright: the target becomes (1, 4) and the sprite is
        // turned back by -90. A half turn keeps width and height as they are.
        if (e >= 45.0f && e < 135.0f)
        {
            size = Vector2{scale.y, scale.x};
            rotation = Quaternion::Euler(0.0f, 0.0f, -90.0f);
        }
        else if (e >= 135.0f && e < 225.0f)
            rotation = Quaternion::Euler(0.0f, 0.0f, -180.0f);
        else if (e >= 225.0f && e < 315.0f)
        {
            size = Vector2{scale.y, scale.x};
            rotation = Quaternion::Euler(0.0f, 0.0f, 90.0f);
        }
    }
    // The candidates' sizes are absolute, so the target's are too (a mirrored object keeps its choice).
    return Vector2{std::fabs(size.x), std::fabs(size.y)};
}

Ref<SpritePalette> PaletteSpriteSelector::CurrentPalette()
{
    if (!palettes || palettes->Count() == 0)
        return {};
    // The clamped index is stored: 7 with three palettes becomes 2 and stays 2 if more are added
    // later.
    paletteIndex = QuarnEngine::Mathf::Clamp(paletteIndex, 0, palettes->Count() - 1);
    return (*palettes)[paletteIndex];
}

void PaletteSpriteSelector::ComputeScores(float width, float height)
{
    Ref<SpritePalette> palette = CurrentPalette();
    if (!palette || palette->entries->Count() == 0)
        return;
    // Emptied first so that score i belongs to entry i, the pairing ChoosePrefab relies on.
    palette->scores->Clear();
    for (int32_t i = 0; i < palette->entries->Count(); ++i)
    {
        Ref<QuarnEngine::GameObject> candidate = SpriteVisualLink::VisualOf((*palette->entries)[i]->prefab);
        palette->scores->Add(Score(candidate->GetComponent<SpriteSize>(), width, height, width / height));
    }
}

float PaletteSpriteSelector::Score(Ref<SpriteSize> sizeComponent, float width, float height, float aspect)
{
    if (!sizeComponent)
        ScriptRuntime::ThrowNullReference();
    const Vector2 s = sizeComponent->GetSize();
    const float k = aspectWeight;
    // 0 is a perfect match and lower is better. With k = 0.7 and a 2 by 1 target, a 4 by 2
    // candidate has ratio error 0 and size errors 1 and 1, giving 0.3; a 2 by 2 one has ratio
    // error 0.5 and size errors 0 and 1, giving 0.35 + 0.15 = 0.5. The right shape beats the
    // closer size.
    return k * RelativeError(aspect, s.x / s.y) +
           (1.0f - k) * (RelativeError(width, s.x) + RelativeError(height, s.y)) * 0.5f;
}

Ref<QuarnEngine::GameObject> PaletteSpriteSelector::ChoosePrefab(float width, float height)
{
    Ref<SpritePalette> palette = CurrentPalette();
    if (!palette || palette->entries->Count() == 0)
        return {};
    ComputeScores(width, height);
    float best = (*palette->scores)[0];
    for (int32_t i = 1; i < palette->scores->Count(); ++i)
        best = std::min(best, (*palette->scores)[i]);
    Ref<Ostrevan::WeightedRandomList<QuarnEngine::GameObject>> choice =
        ScriptRuntime::New<Ostrevan::WeightedRandomList<QuarnEngine::GameObject>>();
    // Exact comparison works because best was copied from this same list; scores that differ even
    // slightly do not tie.
    for (int32_t i = 0; i < palette->entries->Count(); ++i)
        if ((*palette->scores)[i] == best)
            choice->Add((*palette->entries)[i]->prefab, (*palette->entries)[i]->weight);
    return choice->PickValue();
}

Ref<QuarnEngine::GameObject> PaletteSpriteSelector::ReplaceInstance(Ref<QuarnEngine::GameObject> prefab)
{
    if (!prefab)
        return {};
    // The placeholder is despawned while it still exists, before all children are destroyed. The
    // search runs anew because currentInstance does not tell a placeholder from a marked instance.
    if (Ref<Ostrevan::PrefabPlaceholder> placeholder = FindCurrentInstance())
        placeholder->Despawn();
    Ostrevan::PoolExtensions::DestroyChildrenImmediate(get_transform());
    Ref<QuarnEngine::GameObject> instance = Ostrevan::PoolExtensions::Instantiate(
        prefab, {}, {}, {}, {}, {}, Ostrevan::PoolExtensions::kActivateLikePrefab);
    // The key takes the prefab's name, as the instance itself is given the fixed name next.
    LevelObjectKey::Attach(instance, prefab->get_name());
    instance->set_name(System::String::FromUtf8(kInstanceName));
    Ref<QuarnEngine::Transform> placed = instance->get_transform();
    currentInstance = placed;
    placed->SetParent(get_transform(), false);
    placed->set_localPosition(QuarnEngine::Vector3{0.0f, 0.0f, 0.0f});
    // The prefab's own scale is restored as the local scale, so the object's scale multiplies it.
    placed->set_localScale(prefab->get_transform()->get_localScale());
    return instance;
}
} // namespace Brenvik
