/*
 * Turns a link's stress into vertex colours on its mesh. OnEnable finds the controller, link and
 * mesh and listens to the link's changed event; that event and level state changes set the dirty
 * flag, and Update answers any number of them with one Refresh. Refresh works out a colour for the
 * whole link, and WriteColours spreads it over the vertices.
 */
#include "Game/Bridge/LinkStressTint.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/SharedMeshes/SharedMeshRegistry.h"
#include "Game/BridgeData/LinkTypes.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Mesh.h"

#include <algorithm>

namespace Brenvik
{
using QuarnEngine::Color;
using QuarnEngine::Object;

namespace LinkStressTintDetail
{
// A beam's or road's quantised length, a rope's slack and x scale reach the shader in these units.
constexpr float kLengthUnit = 100.0f;
constexpr float kSlackUnit = 10.0f;
constexpr float kScaleUnit = 50.0f;
constexpr int32_t kVertexRoom = 4;
} // namespace LinkStressTintDetail

void LinkStressTint::Ctor()
{
    StateListenerBehaviour::Ctor();
    vertices = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::Vector3>>(LinkStressTintDetail::kVertexRoom);
    meshKey = System::String::FromUtf8(kMeshKey);
}

void LinkStressTint::OnEnable()
{
    StateListenerBehaviour::OnEnable();
    if (!controller && BridgeController::DoesInstanceExist())
        controller = BridgeController::get_Instance();
    if (!setUp)
        SetUp();
    if (!link)
        return;
    // Bound once and kept, so OnDisable removes the same delegate that was added here.
    if (!m_MarkDirty)
        m_MarkDirty = System::Action<>::Bind<&LinkStressTint::MarkDirty>(this);
    link->changed += m_MarkDirty;
    // Changes made while this was disabled were not heard, so enabling forces one refresh.
    dirty = true;
}

void LinkStressTint::OnDisable()
{
    StateListenerBehaviour::OnDisable();
    if (link && m_MarkDirty)
        link->changed -= m_MarkDirty;
}

void LinkStressTint::OnDestroy()
{
    vertices->Clear();
    mesh = nullptr;
    StateListenerBehaviour::OnDestroy();
}

void LinkStressTint::Update()
{
    if (!dirty)
        return;
    // Cleared before Refresh, so a change raised during the refresh is kept for the next frame.
    dirty = false;
    Refresh();
}

void LinkStressTint::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    dirty = true;
}

void LinkStressTint::SetUp()
{
    link = GetComponentInParent<BridgeLink>();
    Ref<SharedMeshRegistry> registry = GetComponent<SharedMeshRegistry>();
    if (registry)
        mesh = registry->GetMesh(meshKey);
    else
        QuarnEngine::Debug::LogError(System::String::FromUtf8("A link stress tint has no shared mesh registry beside it"),
                                     Ref<Object>(this));
    if (mesh)
        mesh->GetVertices(vertices);
    setUp = true;
}

void LinkStressTint::Refresh()
{
    if (link->IsActive() && controller->Simulation().LinksMayBreak() && !link->IsBroken)
    {
        const float w = controller->tintSmoothing;
        // Running mean with w as the weight of the past: with w 3, a displayed load of 0.2 and a
        // stress of 0.6, the result is (0.6 + 3 * 0.2) / 4 = 0.3. With w 0 the stress shows at
        // once.
        displayLoad = (link->stress + w * displayLoad) / (w + 1.0f);
        colour = EvaluateColour();
        if (link->LinkType == LinkType::Rope)
        {
            colour.g = link->GetSlack() * 2.0f / LinkStressTintDetail::kSlackUnit;
            colour.b = link->xScale / LinkStressTintDetail::kScaleUnit;
        }
        else
            colour.b = link->quantisedLength / LinkStressTintDetail::kLengthUnit;
        WriteColours(colour);
        return;
    }
    // The mean restarts from zero, so the next simulation does not fade in from the last one's
    // load.
    displayLoad = 0.0f;
    WriteColours(Color{0.0f, 0.0f, 0.0f, 0.0f});
}

Color LinkStressTint::EvaluateColour()
{
    // The curves are read up to 1 at most; a load of 1.3 gives the colour of 1, while displayLoad
    // itself stays unclamped.
    const float t = std::min(displayLoad, 1.0f);
    Color result = Color::Lerp(controller->lowLoadColor, controller->highLoadColor, controller->tintColorCurve->Evaluate(t));
    result.a = QuarnEngine::Mathf::Clamp01(controller->tintAlphaCurve->Evaluate(t));
    return result;
}

void LinkStressTint::WriteColours(Color value)
{
    const int32_t count = vertices->Count();
    // The array is kept between refreshes and replaced when its length no longer matches the
    // vertices read in SetUp.
    if (!colours || colours->Length() != count)
    {
        colours = System::Array<Color>::New(count);
        for (int32_t i = 0; i < count; ++i)
            (*colours)[i] = value;
    }
    const bool rope = link && link->LinkType == LinkType::Rope;
    for (int32_t i = 0; i < count; ++i)
    {
        Color vertexColour = value;
        if (rope)
            vertexColour.b = -(*vertices)[i].x;
        (*colours)[i] = vertexColour;
    }
    mesh->set_colors(colours);
}

bool LinkStressTint::get_UsesSecondPrefabSet()
{
    return link->useSecondPrefabSet;
}

bool LinkStressTint::get_IsDrivable()
{
    return link->IsDrivable;
}

LinkType LinkStressTint::get_LinkType()
{
    return link->LinkType;
}
} // namespace Brenvik
