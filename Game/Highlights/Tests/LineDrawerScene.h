#pragma once
// The level editor's line drawer as the tests build it: a drawer on an object of its own with a line
// container below it and a poolable prefab carrying a line renderer (kept under an inactive parent, so
// that only its copies wake), and the engine's line renderers it drew, read back.
#include "Game/Highlights/EditorLineDrawer.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"
#include "Runtime/Renderers/LineRenderer/LineRenderer.h"
#include "ScriptAPI/Core/LineRenderer.h"

#include <functional>
#include <vector>

namespace GameTests
{
struct LineDrawerScene
{
    using MakeObject = std::function<Ref<QuarnEngine::GameObject>(const char*, Ref<QuarnEngine::GameObject>)>;

    // The drawer on an inactive object, which the test activates.
    void Make(const MakeObject& make)
    {
        Ref<QuarnEngine::GameObject> prefabs = make("Line Prefabs", {});
        prefabs->SetActive(false);
        Ref<QuarnEngine::GameObject> prefab = make("Line", prefabs);
        prefab->AddComponent<QuarnEngine::LineRenderer>();
        prefab->AddComponent<Ostrevan::PoolableObject>();
        owner = make("Line Drawer", {});
        owner->SetActive(false);
        container = make("Lines", owner);
        drawer = owner->AddComponent<Brenvik::EditorLineDrawer>();
        drawer->lineContainer = container->get_transform();
        drawer->linePrefab = prefab;
    }
    // The active line objects under the container, in order.
    std::vector<::LineRenderer*> Drawn() const
    {
        std::vector<::LineRenderer*> drawn;
        Ref<QuarnEngine::Transform> lines = container->get_transform();
        for (int32_t i = 0; i < lines->get_childCount(); ++i)
        {
            Ref<QuarnEngine::GameObject> child = lines->GetChild(i)->get_gameObject();
            if (child->get_activeSelf())
                drawn.push_back(
                    static_cast<::LineRenderer*>(child->GetComponent<QuarnEngine::LineRenderer>()->GetCachedPtr()));
        }
        return drawn;
    }

    Ref<QuarnEngine::GameObject> owner;
    Ref<QuarnEngine::GameObject> container;
    Ref<Brenvik::EditorLineDrawer> drawer;
};
} // namespace GameTests
