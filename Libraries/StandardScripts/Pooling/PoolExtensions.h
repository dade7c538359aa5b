#pragma once
// Pool-aware instantiation and destruction for game code. A copy comes from ObjectPoolController (a prefab
// without PoolableObject is copied by the engine there), is placed under a parent with a local pose and
// named while the prefab is deactivated and an initialisation batch is open, and is activated as the
// activation mode says (0 like the prefab, 1 always, anything else never) now or at the end of an
// enclosing batch. The prefab's active state comes back whatever happens. Destroying returns pooled
// objects to their pool and destroys the rest through the engine. Main thread.
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Vector2.h"

#include <functional>

namespace Ostrevan
{
class PoolExtensions : public System::Object
{
    SCRIPT_CLASS(PoolExtensions, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;
    using GameObject = QuarnEngine::GameObject;
    using Transform = QuarnEngine::Transform;
    using Vector2 = QuarnEngine::Vector2;
    using OptionalVector = System::Nullable<QuarnEngine::Vector3>;
    using OptionalRotation = System::Nullable<QuarnEngine::Quaternion>;
    using MakeCopy = std::function<Ref<GameObject>(Ref<GameObject> prefab)>;
    using PlaceCopy = std::function<void(Ref<GameObject> copy)>;

    static constexpr int32_t kActivateLikePrefab = 0;
    static constexpr int32_t kActivate = 1;
    static constexpr int32_t kLeaveInactive = 2;

    // (The forms with optional pose values are C++ only: the registration cannot map Nullable parameters.)
    // A missing pose value takes the prefab's own local value; an empty name names the copy with the
    // library's prefix and without the engine's copy suffix. A null prefab raises NullReferenceException.
    SCRIPT_HIDDEN static Ref<GameObject> Instantiate(Ref<GameObject> prefab, Ref<Transform> parent,
                                                     OptionalVector localPosition, OptionalRotation localRotation,
                                                     OptionalVector localScale, Ref<System::String> name,
                                                     int32_t activation);
    // As Instantiate, but an empty name gives the copy exactly the prefab's name.
    SCRIPT_HIDDEN static Ref<GameObject> InstantiatePrefabNamed(Ref<GameObject> prefab, Ref<Transform> parent,
                                                                OptionalVector localPosition,
                                                                OptionalRotation localRotation,
                                                                OptionalVector localScale, Ref<System::String> name,
                                                                int32_t activation);
    // For UI objects: the copy's rect transform (added when it has none) takes the five layout values.
    SCRIPT_HIDDEN static Ref<GameObject> InstantiateUI(Ref<GameObject> prefab, Ref<Transform> parent, Vector2 pivot,
                                                       Vector2 anchorMin, Vector2 anchorMax, Vector2 anchoredPosition,
                                                       Vector2 size, OptionalRotation localRotation,
                                                       OptionalVector localScale, Ref<System::String> name,
                                                       int32_t activation);
    // A new empty game object placed as a copy would be, activated.
    SCRIPT_HIDDEN static Ref<GameObject> CreateGameObject(Ref<System::String> name, Ref<Transform> parent,
                                                          OptionalVector localPosition, OptionalRotation localRotation,
                                                          OptionalVector localScale);
    // The shared steps with the copy made by makeCopy; placeCopy, when given, replaces the position step.
    SCRIPT_HIDDEN static Ref<GameObject> InstantiateWith(Ref<GameObject> prefab, const MakeCopy& makeCopy,
                                                         Ref<Transform> parent, OptionalVector localPosition,
                                                         OptionalRotation localRotation, OptionalVector localScale,
                                                         Ref<System::String> name, int32_t activation,
                                                         const PlaceCopy& placeCopy = {});

    // Removes the engine's copy suffix and puts the library's prefix in front (once).
    static void ApplyCopyName(Ref<GameObject> copy);
    // The name ApplyCopyName gives an engine copy of an object named originalName, for a caller that makes
    // many copies of one prefab and names them itself.
    SCRIPT_HIDDEN static Ref<System::String> CopyName(Ref<System::String> originalName);
    static Ref<System::String> PrefixedName(Ref<QuarnEngine::Object> obj);

    // True when the object went back to its pool, false when the engine's destroy is only scheduled.
    static bool Destroy(Ref<GameObject> obj);
    static bool DestroyImmediate(Ref<GameObject> obj);
    // Every child (a null or empty name), or those of that name. A child that stays attached after its
    // destroy call (deferred, or a pooled object no pool made) is passed over, so each is asked once.
    static void DestroyChildren(Ref<Transform> transform);
    static void DestroyChildren(Ref<Transform> transform, Ref<System::String> name);
    static void DestroyChildrenImmediate(Ref<Transform> transform);
    static void DestroyChildrenImmediate(Ref<Transform> transform, Ref<System::String> name);

private:
    static void DestroyEachChild(Ref<Transform> transform, Ref<System::String> name, bool immediate);
};
} // namespace Ostrevan
