#pragma once
// The palette builders' item making: items are copies of itemPrefab (pooled when poolable) made as
// children of the builder's transform at local zero, and their components are found on the item's root
// or below it. Main thread.
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

namespace KindPaletteBuildersDetail
{
inline Ref<QuarnEngine::GameObject> InstantiateAsChild(const Ref<QuarnEngine::GameObject>& prefab,
                                                       const Ref<QuarnEngine::Transform>& parent,
                                                       Ref<System::String> name)
{
    using Ostrevan::PoolExtensions;
    return PoolExtensions::Instantiate(prefab, parent, PoolExtensions::OptionalVector::Of(QuarnEngine::Vector3{}),
                                       PoolExtensions::OptionalRotation::Of(QuarnEngine::Quaternion::get_identity()),
                                       PoolExtensions::OptionalVector::Of(QuarnEngine::Vector3{1.0f, 1.0f, 1.0f}),
                                       name, PoolExtensions::kActivateLikePrefab);
}

// The component on the item's root, else the first below it.
template <class T> Ref<T> ItemComponent(const Ref<QuarnEngine::GameObject>& item)
{
    Ref<T> found = item->GetComponent<T>();
    return found ? found : item->GetComponentInChildren<T>(true);
}
} // namespace KindPaletteBuildersDetail
} // namespace Brenvik
