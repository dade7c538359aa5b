#pragma once
// LinkStressTint: colours one link's mesh by its load while the bridge simulates, through per-vertex
// colours its shader reads: from the low-load colour (green) towards the high-load colour (red) as the
// tint's own running mean of the link's stress nears the breaking point, alpha from the controller's
// alpha curve. Beams and roads pass their quantised length in blue; ropes their slack in green and each
// vertex's mirrored x in blue. Outside a simulation the colours are transparent black. It sits on a
// child of the link, with the shared mesh registry whose copy it tints; it refreshes at most once a
// frame, after the link changed or the level state did. Main thread only.
#include "Game/BridgeData/LinkTypes.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
class BridgeController;
class BridgeLink;

class LinkStressTint final : public StateListenerBehaviour
{
    SCRIPT_CLASS(LinkStressTint, StateListenerBehaviour)

public:
    // The registry key of the link mesh set.
    SCRIPT_HIDDEN static constexpr const char* kMeshKey = "link";

    void Ctor();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();
    void OnStateEvent1(LevelState previous, LevelState state) override;

    // The parent link, the registry's copy of the mesh and its vertices.
    void SetUp();
    bool get_IsSetUp() { return setUp; }
    void set_IsSetUp(bool value) { setUp = value; }
    void MarkDirty() { dirty = true; }
    void Refresh();
    QuarnEngine::Color EvaluateColour();
    // Every vertex's colour (a rope's blue is the vertex's mirrored x), in a new array when the vertex
    // count changed; without a mesh this raises NullReferenceException.
    void WriteColours(QuarnEngine::Color colour);

    bool get_UsesSecondPrefabSet();
    bool get_IsDrivable();
    LinkType get_LinkType();

    float displayLoad = 0.0f;
    Ref<QuarnEngine::Mesh> mesh;
    Ref<BridgeLink> link;
    Ref<BridgeController> controller;
    QuarnEngine::Color colour{};
    Ref<System::Array<QuarnEngine::Color>> colours;
    Ref<System::Collections::Generic::List<QuarnEngine::Vector3>> vertices;
    bool dirty = false;
    bool setUp = false;
    Ref<System::String> meshKey;

private:
    Ref<System::Action<>> m_MarkDirty;
};
} // namespace Brenvik
