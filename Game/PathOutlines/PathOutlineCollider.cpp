/*
 * Keeps a chain collider in step with a path. The start-up routine finds the path, waits for the
 * base class and the state lookup, and only then subscribes; a change then runs through
 * OnPathChanged and RebuildFromPath to Rebuild. The shared state is points: RebuildFromPath
 * refills it from the path, while Rebuild works on whatever it holds and, when editing, leaves the
 * moved points there.
 */
#include "Game/PathOutlines/PathOutlineCollider.h"

#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerChainCollider.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using QuarnEngine::Vector2;
using Vector2List = System::Collections::Generic::List<Vector2>;

void PathOutlineCollider::Ctor()
{
    points = ScriptRuntime::New<Vector2List>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> PathOutlineCollider::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> PathOutlineCollider::InitializeSteps()
{
    if (!path)
        path = GetComponent<PolylinePath>();
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<StateBroadcaster>(this, stateSource)));
    if (path)
        path->add_Changed(System::Action<>::Bind<&PathOutlineCollider::OnPathChanged>(this));
}

void PathOutlineCollider::OnDestroy()
{
    Ostrevan::ExtendedBehaviour::OnDestroy();
    if (path)
        path->remove_Changed(System::Action<>::Bind<&PathOutlineCollider::OnPathChanged>(this));
}

// The first build uses the points the scene stored.
void PathOutlineCollider::Start()
{
    Rebuild();
}

void PathOutlineCollider::OnPathChanged()
{
    // Without a state source, path changes are ignored.
    if (stateSource && stateSource->get_State() == LevelState::kStopped)
        RebuildFromPath();
}

void PathOutlineCollider::RebuildFromPath()
{
    if (!path)
        ScriptRuntime::ThrowNullReference();
    points = ScriptRuntime::New<Vector2List>();
    for (int32_t i = 0; i < path->points->Count(); ++i)
        points->Add(Vector2{(*path->points)[i].x, (*path->points)[i].y});
    Rebuild();
}

Vector2 PathOutlineCollider::SegmentNormal(Vector2 a, Vector2 b)
{
    // For a = (0, 0) and b = (10, 0), d is (10, 0) and the result (0, 1), left of the direction.
    const Vector2 d = b - a;
    return Vector2{-d.y, d.x}.get_normalized();
}

void PathOutlineCollider::Rebuild()
{
    if (!points || points->Count() < 2)
        return;
    Ref<QuarnEngine::GameObject> object = get_gameObject();
    // The object is inactive while the collider's fields are set one by one. The early return
    // stands before this line, so too few points never leave it switched off.
    object->SetActive(false);
    collider = GetComponent<FarseerChainCollider>();
    if (!collider)
        collider = object->AddComponent<FarseerChainCollider>();
    const bool editing = !QuarnEngine::Application::get_isPlaying() ||
                         (stateSource && stateSource->get_State() == LevelState::kStopped);
    if (offset != 0.0f && editing)
    {
        Vector2List& p = *points;
        const int32_t count = p.Count();
        // Each point reads its neighbours after they moved: the list is offset in place.
        Vector2 previous = SegmentNormal(p[0], p[1]);
        for (int32_t i = 0; i < count; ++i)
        {
            const Vector2 next = (i < count - 1 || closed) ? SegmentNormal(p[i], p[(i + 1) % count])
                                                           : SegmentNormal(p[i - 1], p[i]);
            // The summed normals give only a direction, so a point moves by offset whatever the
            // corner's angle; opposite normals add up to zero and leave it in place.
            p[i] = p[i] + (previous + next).get_normalized() * offset;
            previous = next;
        }
    }
    // The collider keeps the list it is given: it gets a copy, so a later rebuild does not move its points.
    Ref<Vector2List> handed = ScriptRuntime::New<Vector2List>();
    for (int32_t i = 0; i < points->Count(); ++i)
        handed->Add((*points)[i]);
    collider->SetPoints(handed);
    collider->material = colliderReference;
    collider->isTrigger = colliderFlag;
    collider->m_Loop = closed;
    object->SetActive(true);
}
} // namespace Brenvik
