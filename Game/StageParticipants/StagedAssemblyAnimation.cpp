/*
 * Sorts an object's named descendants into numbered groups and flies each group from offset start
 * positions to its targets. Initialisation fixes the axes and registers the pieces; PrepareState
 * then records the targets and moves the pieces out, and has to run before the state routine,
 * which interpolates between those two positions. The state routine starts one routine per group
 * and sets finished at its end, which releases the group routines from holding their pieces.
 * Placing and undoing work on the same pieces, ordered by depth.
 */
#include "Game/StageParticipants/StagedAssemblyAnimation.h"

#include "Game/StageParticipants/AssemblyPiece.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/YieldInstruction.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Brenvik
{
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;

namespace StagedAssemblyAnimationCpp
{
// The name's parts at every '-' and ':' (empty parts count).
std::vector<std::string> SplitName(const std::string& name)
{
    // Starts with one empty part, so a name without separators gives one part and "wall-2-up"
    // gives "wall", "2" and "up".
    std::vector<std::string> parts(1);
    for (char c : name)
        if (c == '-' || c == ':')
            parts.emplace_back();
        else
            parts.back() += c;
    return parts;
}

Ref<System::Object> Wait(float seconds)
{
    return Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(seconds));
}
} // namespace StagedAssemblyAnimationCpp
using namespace StagedAssemblyAnimationCpp;

Ref<System::Object> StagedAssemblyAnimation::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> StagedAssemblyAnimation::InitializeSteps()
{
    // The base steps come first, so the per-state records are indexed before any piece is
    // registered.
    co_yield StageParticipant::OnInitialize();
    Ref<QuarnEngine::Transform> own = get_transform();
    // TransformDirection applies the object's own rotation, and the inverse cancels it beforehand.
    // With an unrotated parent and a local turn of 90 degrees about y, rightAxis is still (1, 0,
    // 0).
    const Quaternion unrotate = Quaternion::Inverse(own->get_localRotation());
    upAxis = own->TransformDirection(unrotate * Vector3::get_up());
    rightAxis = own->TransformDirection(unrotate * Vector3::get_right());
    forwardAxis = own->TransformDirection(unrotate * Vector3::get_forward());
    groups = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, PieceList>>();
    groupRoutines = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, Ostrevan::RoutineHandle>>();
    maxGroup = 0;
    RegisterChildren(own, 0);
}

void StagedAssemblyAnimation::RegisterChildren(Ref<QuarnEngine::Transform> parent, int32_t depth)
{
    // Every descendant after all of its own, in child order, with a stack of our own: an object may nest
    // deeper than calls could.
    struct Frame
    {
        Ref<QuarnEngine::Transform> transform;
        int32_t depth;
        int32_t next;
        int32_t count;
    };
    std::vector<Frame> frames;
    frames.push_back(Frame{parent, depth, 0, parent->get_childCount()});
    // For a root with children A and B, where A has a child A1, the order is A1, A, B. The root is
    // the last frame popped and is not registered.
    while (!frames.empty())
    {
        Frame& frame = frames.back();
        if (frame.next < frame.count)
        {
            Ref<QuarnEngine::Transform> child = frame.transform->GetChild(frame.next++);
            const int32_t childDepth = frame.depth + 1;
            // Depth and child count are read before the push, because push_back may move the
            // frames and leave the reference dangling.
            const int32_t childCount = child->get_childCount();
            frames.push_back(Frame{std::move(child), childDepth, 0, childCount});
            continue;
        }
        // Taken out of the stack before the pop, which destroys the element the reference names.
        const Frame done = std::move(frame);
        frames.pop_back();
        if (!frames.empty())
            RegisterPiece(done.transform, done.depth);
    }
}

void StagedAssemblyAnimation::RegisterPiece(Ref<QuarnEngine::Transform> child, int32_t depth)
{
    const std::vector<std::string> parts = SplitName(child->get_name()->ToUtf8());
    // Fewer than three parts means the child is no piece; parts after the third are ignored.
    if (parts.size() < 3)
        return;
    const int32_t group = Ostrevan::InvariantFormat::ParseInt(System::String::FromUtf8(parts[1]));
    // Must stay in the order of kDirectionWords, since the index of the matching word picks the
    // axis: "left" is index 2, hence -rightAxis.
    const Vector3 directions[6] = {upAxis, -upAxis, -rightAxis, rightAxis, forwardAxis, -forwardAxis};
    Ref<AssemblyPiece> piece = ScriptRuntime::New<AssemblyPiece>();
    piece->group = group;
    for (int i = 0; i < 6; ++i)
        if (parts[2] == kDirectionWords[i])
        {
            piece->direction = directions[i];
            break;
        }
    piece->transform = child;
    piece->targetPosition = child->get_position();
    piece->localPosition = child->get_localPosition();
    piece->localRotation = child->get_localRotation();
    piece->localScale = child->get_localScale();
    piece->depth = depth;
    Ref<PieceList> list;
    if (!groups->TryGetValue(group, ScriptRuntime::Out(list)))
    {
        // Starts from 0 and only rises, so it stays 0 when no group is above it.
        maxGroup = std::max(maxGroup, group);
        list = ScriptRuntime::New<PieceList>();
        groups->Add(group, list);
        // Every group gets an entry at once, with a null handle meaning that no routine is held
        // for it.
        groupRoutines->Add(group, Ref<Ostrevan::RoutineHandle>());
    }
    list->Add(piece);
}

void StagedAssemblyAnimation::PrepareState(int32_t state)
{
    isDone = false;
    for (auto& entry : *groups)
    {
        Ref<PieceList> pieces = entry.get_Value();
        for (int32_t i = 0; i < pieces->Count(); ++i)
        {
            Ref<AssemblyPiece> piece = (*pieces)[i];
            // The present position becomes the target, so the pieces must stand at their final
            // placement when this is called. Calling it again while they are still at their starts
            // would take those starts as targets.
            piece->targetPosition = piece->transform->get_position();
            PlaceAtStart(piece, state);
        }
    }
}

void StagedAssemblyAnimation::PlaceAtStart(Ref<AssemblyPiece> piece, int32_t state)
{
    const Vector3 direction = Quaternion::Euler(GetDirectionRotation(state)) * piece->direction;
    // The distance is chosen after the state's rotation: an up piece turned sideways by it uses
    // horizontalDistance.
    const float distance = direction == upAxis || direction == -upAxis ? verticalDistance : horizontalDistance;
    // With the target at the origin, direction (0, 1, 0), distance 3 and a world scale of 2 in x,
    // the start is (0, 6, 0). Only the x scale counts, for every direction.
    piece->startPosition = piece->targetPosition + direction * distance * get_transform()->get_lossyScale().x;
    piece->transform->set_position(piece->startPosition);
}

void StagedAssemblyAnimation::SetPieceProgress(Ref<AssemblyPiece> piece, float t)
{
    piece->transform->set_position(Vector3::Lerp(piece->startPosition, piece->targetPosition, t));
}

void StagedAssemblyAnimation::CompleteGroups()
{
    // Counts through the numbers instead of the dictionary, which leaves negative groups
    // untouched.
    for (int32_t g = 0; g <= maxGroup; ++g)
    {
        Ref<PieceList> pieces;
        if (!groups->TryGetValue(g, ScriptRuntime::Out(pieces)))
            continue;
        for (int32_t i = 0; i < pieces->Count(); ++i)
            SetPieceProgress((*pieces)[i], 1.0f);
    }
}

Ref<System::Collections::IEnumerable> StagedAssemblyAnimation::CreateStateRoutine(int32_t state)
{
    return StateRoutine(state);
}

Ref<System::Collections::IEnumerable> StagedAssemblyAnimation::StateRoutine(int32_t state)
{
    // Decided before the delay, whereas visibility is asked again after it.
    const bool skip = ShouldSkipAnimation(state);
    // Cleared before any group starts, because a group routine holds its pieces only while this is
    // false.
    finished = false;
    co_yield Wait(GetDelay(state));
    SetRenderersVisible(IsVisibleInState(state));
    if (!skip)
    {
        // With groups 0 and 2 and a groupDelay of 0.5, group 2 starts 0.5 seconds after group 0;
        // the missing group 1 is passed over before the wait.
        for (int32_t g = 0; g <= maxGroup; ++g)
        {
            Ref<PieceList> pieces;
            if (!groups->TryGetValue(g, ScriptRuntime::Out(pieces)))
                continue;
            groupRoutines->set_Item(g, StartRoutine(AnimateGroup(g, pieces)));
            if (g < maxGroup)
                co_yield Wait(groupDelay);
        }
        // One unit of curve time lasts 1 / speed seconds, so a speed of 2 waits 0.5 + 0.1 = 0.6
        // seconds after the last group's start.
        co_yield Wait(1.0f / speed + kFinalPause);
    }
    // Also reached when the animation is skipped, where it takes the pieces straight from their
    // starts to their targets.
    CompleteGroups();
    finished = true;
    isDone = true;
    routine = Ref<Ostrevan::RoutineHandle>();
}

Ref<System::Collections::IEnumerable> StagedAssemblyAnimation::AnimateGroup(int32_t group, Ref<PieceList> pieces)
{
    float elapsed = 0.0f;
    const int32_t count = pieces->Count();
    // Allows each piece one unit of curve time after its lag. With 3 pieces and a stagger of 0.2
    // the loop runs until elapsed passes 1.6; the last piece is at curve time 0 when elapsed is
    // 0.4 and at 1 when it is 1.4.
    while (elapsed <= pieceStagger * static_cast<float>(count) + 1.0f)
    {
        for (int32_t i = 0; i < pieces->Count(); ++i)
        {
            Ref<AssemblyPiece> piece = (*pieces)[i];
            // Negative until the piece's turn comes, so the curve's value before time 0 decides
            // where it waits.
            const float at = elapsed - pieceStagger * static_cast<float>(i);
            const float value = piece->direction.y != 0.0f ? verticalCurve->Evaluate(at) : horizontalCurve->Evaluate(at);
            // The cap keeps a curve that rises above 1 from carrying the piece past its target;
            // values below 0 pass through.
            SetPieceProgress(piece, std::min(1.0f, value));
        }
        elapsed += QuarnEngine::Time::get_deltaTime() * speed;
        co_yield nullptr;
    }
    // Positions are set in world space, and a parent in another group may still be moving and
    // carry these pieces along, so they are put back each frame until the state routine finishes.
    while (!finished)
    {
        for (int32_t i = 0; i < pieces->Count(); ++i)
            SetPieceProgress((*pieces)[i], 1.0f);
        co_yield nullptr;
    }
    // Drops the handle, so StopRoutines passes over a group that has ended.
    groupRoutines->set_Item(group, Ref<Ostrevan::RoutineHandle>());
}

// Moving a parent carries its children, so a world position set on a child holds only if its
// parents were placed before it. Before initialisation the list is empty.
Ref<StagedAssemblyAnimation::PieceList> StagedAssemblyAnimation::PiecesByDepth()
{
    std::vector<Ref<AssemblyPiece>> all;
    if (groups)
        for (auto& entry : *groups)
        {
            Ref<PieceList> pieces = entry.get_Value();
            for (int32_t i = 0; i < pieces->Count(); ++i)
                all.push_back((*pieces)[i]);
        }
    // Stable, so pieces of equal depth keep the order in which they were gathered.
    std::stable_sort(all.begin(), all.end(),
                     [](const Ref<AssemblyPiece>& a, const Ref<AssemblyPiece>& b) { return a->depth < b->depth; });
    Ref<PieceList> ordered = ScriptRuntime::New<PieceList>();
    for (const Ref<AssemblyPiece>& piece : all)
        ordered->Add(piece);
    return ordered;
}

void StagedAssemblyAnimation::PlaceAtTargets(int32_t)
{
    // With holdPlacement set, the pieces stay where they are.
    if (holdPlacement)
        return;
    Ref<PieceList> ordered = PiecesByDepth();
    for (int32_t i = 0; i < ordered->Count(); ++i)
        (*ordered)[i]->transform->set_position((*ordered)[i]->targetPosition);
}

void StagedAssemblyAnimation::RestoreInitialPlacement()
{
    Ref<PieceList> ordered = PiecesByDepth();
    for (int32_t i = 0; i < ordered->Count(); ++i)
    {
        Ref<AssemblyPiece> piece = (*ordered)[i];
        // Local values as read at registration, so the pieces return to their pose relative to
        // their parents even if the whole object has moved since.
        piece->transform->set_localPosition(piece->localPosition);
        piece->transform->set_localRotation(piece->localRotation);
        piece->transform->set_localScale(piece->localScale);
    }
}

void StagedAssemblyAnimation::StopRoutines()
{
    // The state routine, which starts the groups, is finished before the groups themselves.
    StageParticipant::StopRoutines();
    // There is no dictionary before initialisation, and so no group to finish.
    if (!groupRoutines)
        return;
    for (auto& entry : *groupRoutines)
        if (Ref<Ostrevan::RoutineHandle> handle = entry.get_Value())
            handle->Finish();
}
} // namespace Brenvik
