/*
 * Shows or hides markers according to the state of the bridge, the builder, the selection,
 * vehicles and the screen. The shared base finds a marker's sources when it is enabled, listens to
 * them and refreshes once; after that each notice leads to a new refresh, in which the subclass
 * reads its sources and calls SetVisible. Listening stops on disable. A subclass therefore keeps
 * to one pattern: FillSources sets the references, Listen adds or removes the callbacks on them,
 * and OnRefresh copes with any that are missing.
 */
#include "Game/BuildingInput/VisibilityFollowers.h"

#include "Game/Bridge/BridgeElement.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/LinkBuilder.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/BridgeData/LinkTypes.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/BuildingInput/MarkerSources.h"
#include "Game/BuildingInput/SourceLookup.h"
#include "Game/Events/GameEvent.h"
#include "Game/Session/SelectionManager.h"
#include "Game/Session/TableData.h"
#include "Game/Vehicles/ArrivalGoal.h"
#include "Game/Vehicles/ArrivalZone.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Material.h"

namespace Brenvik
{
using namespace SourceLookup;

namespace
{
template <class T> bool Same(const Ref<T>& a, const Ref<BridgeJoint>& b)
{
    // Compares identity, and two nulls do not match: when the builder has no end joint, a marker
    // without a joint stays hidden too.
    return a && b && a.Get() == b.Get();
}
} // namespace

// --- the shared pattern ---
void VisibilityFollower::OnEnable()
{
    UiVisibilityController::OnEnable();
    // The sources must be found before Listen can attach to them. The refresh comes last and
    // catches up with changes made while the marker was disabled and heard nothing.
    FillSources();
    Listen(true);
    OnRefresh();
}

void VisibilityFollower::OnDisable()
{
    UiVisibilityController::OnDisable();
    Listen(false);
}

void VisibilityFollower::ListenTo(const Ref<Ostrevan::ExtendedBehaviour>& source, bool subscribe)
{
    if (!Alive(source))
        return;
    // One callback serves all the sources of this marker and is made only once, since removal
    // needs the object that was added. It holds a plain pointer to this marker, so OnDisable has
    // to take it off again.
    if (!m_OnChange)
        m_OnChange = Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { OnRefresh(); });
    if (subscribe)
        source->AddChangeListener(m_OnChange);
    else
        source->RemoveChangeListener(m_OnChange);
}

void VisibilityFollower::ListenTo(const Ref<GameEvent>& source, bool subscribe)
{
    if (!source)
        return;
    // Events get their own handler, also made once and shared, so that the removal below matches
    // the addition.
    if (!m_OnEvent)
        m_OnEvent = System::Action<>::Bind<&VisibilityFollower::RefreshNow>(this);
    if (subscribe)
        source += m_OnEvent;
    else
        source -= m_OnEvent;
}

// --- members ---
Ref<System::Object> ElementHandlingVisibility::OnInitialize()
{
    FillSources();
    // The handling state is looked up by a routine, so it may still be unset when the first
    // refresh runs.
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(),
                                    ResolveIfMissing(this, handling));
}

void ElementHandlingVisibility::FillSources()
{
    ParentIfMissing(this, element);
}

void ElementHandlingVisibility::Listen(bool subscribe)
{
    if (element)
        ListenTo(element->SelectionChanged, subscribe);
}

void ElementHandlingVisibility::OnRefresh()
{
    // Until that lookup has found a live handling state the marker stays hidden.
    SetVisible(Alive(handling) && handling->IsAvailable());
}

void ElementSelectedVisibility::FillSources()
{
    ParentIfMissing(this, element);
}

void ElementSelectedVisibility::Listen(bool subscribe)
{
    if (element)
        ListenTo(element->SelectionChanged, subscribe);
}

void ElementSelectedVisibility::OnRefresh()
{
    // The manager is looked up at the first refresh and then kept; while none is found, each
    // refresh tries again.
    if (!current)
        current = Find<Session::SelectionManager>(this, Ref<System::String>());
    if (!Alive(current) || !Alive(element))
    {
        SetVisible(false);
        return;
    }
    const Ref<System::Object> picked = current->get_Picked();
    // The picked object can be of any type, so the element is cast to the common base and the two
    // are compared by identity.
    SetVisible(picked && picked.Get() == static_cast<System::Object*>(element.Get()));
}

void BuildModeVisibility::FillSources()
{
    FindIfMissing(this, builder);
}

void BuildModeVisibility::Listen(bool subscribe)
{
    ListenTo(builder, subscribe);
}

void BuildModeVisibility::OnRefresh()
{
    // Shown for as long as the builder reports a drag, whichever link type is being drawn.
    SetVisible(Alive(builder) && builder->IsDragging());
}

void SelectionModeVisibility::FillSources()
{
    FindIfMissing(this, mode);
}

void SelectionModeVisibility::Listen(bool subscribe)
{
    ListenTo(mode, subscribe);
}

void SelectionModeVisibility::OnRefresh()
{
    SetVisible(Alive(mode) && mode->get_Active());
}

Ref<System::Object> ValidLinkVisibility::OnInitialize()
{
    FillSources();
    return UiVisibilityController::OnInitialize();
}

void ValidLinkVisibility::FillSources()
{
    ParentIfMissing(this, link);
}

void ValidLinkVisibility::Listen(bool subscribe)
{
    if (link)
        ListenTo(link->ValidityChanged, subscribe);
}

void ValidLinkVisibility::OnRefresh()
{
    SetVisible(Alive(link) && link->get_IsValid());
}

void LinkSelectionVisibility::FillSources()
{
    FindIfMissing(this, selection);
    ParentIfMissing(this, link);
}

void LinkSelectionVisibility::Listen(bool subscribe)
{
    // Two sources can change the answer: the link's own event and the selection controller, so
    // both are followed.
    if (link)
        ListenTo(link->SelectionChanged, subscribe);
    ListenTo(selection, subscribe);
}

void LinkSelectionVisibility::OnRefresh()
{
    if (!Alive(link))
    {
        SetVisible(false);
        return;
    }
    // A preview link is shown without asking the selection; any other link must be contained in a
    // live one.
    SetVisible(link->preview || (Alive(selection) && selection->ContainsLink(link)));
}

Ref<System::Object> BuildEndJointVisibility::OnInitialize()
{
    // The joint is filled in before the base initialisation starts; FillSources asks for it again
    // on each enable in case it is still missing.
    ParentIfMissing(this, joint);
    return UiVisibilityController::OnInitialize();
}

void BuildEndJointVisibility::FillSources()
{
    FindIfMissing(this, builder);
    ParentIfMissing(this, joint);
}

void BuildEndJointVisibility::Listen(bool subscribe)
{
    ListenTo(builder, subscribe);
}

void BuildEndJointVisibility::OnRefresh()
{
    // All three conditions are needed, so during a drag only markers of the current end joint
    // show, and none do while there is no such joint.
    SetVisible(Alive(builder) && builder->IsDragging() && Same(builder->GetEndJoint(), joint));
}

void BuildJointTint::Ctor()
{
    startColor = QuarnEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    moveColor = QuarnEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    VisibilityFollower::Ctor();
}

Ref<System::Object> BuildJointTint::OnInitialize()
{
    ParentIfMissing(this, joint);
    return UiVisibilityController::OnInitialize();
}

void BuildJointTint::FillSources()
{
    FindIfMissing(this, builder);
    FindIfMissing(this, selection);
    FindIfMissing(this, mode);
    FindIfMissing(this, settings);
    ParentIfMissing(this, joint);
    // Taken again at every enable, and cleared when the renderer is gone, which turns Tint into a
    // no-op. It is the shared material, so a new colour also shows on other renderers that use it.
    material = Alive(tintRenderer) ? tintRenderer->get_sharedMaterial() : Ref<QuarnEngine::Material>();
}

void BuildJointTint::Listen(bool subscribe)
{
    ListenTo(builder, subscribe);
    ListenTo(selection, subscribe);
    ListenTo(mode, subscribe);
    ListenTo(settings, subscribe);
}

void BuildJointTint::OnRefresh()
{
    const bool markers = Alive(settings) && settings->get_ShowMarkers();
    // A rope drag marks no start joint.
    if (Alive(builder) && builder->IsDragging() && builder->linkType != LinkType::Rope)
    {
        // A drag takes precedence over a joint move: this branch returns before the mode is looked
        // at. A rope drag skips it and is treated like no drag at all.
        SetVisible(Same(builder->GetStartJoint(), joint) && markers);
        Tint(startColor);
        return;
    }
    // Without a drag the marker belongs to the joint being moved, which counts only while the mode
    // is active.
    if (!Alive(mode) || !mode->get_Active())
    {
        SetVisible(false);
        return;
    }
    SetVisible(Alive(selection) && Same(selection->get_MovingJoint(), joint) && markers);
    Tint(moveColor);
}

void BuildJointTint::Tint(QuarnEngine::Color colour)
{
    if (Alive(material))
        material->set_color(colour);
}

Ref<System::Object> BuildCandidateVisibility::OnInitialize()
{
    ParentIfMissing(this, joint);
    return UiVisibilityController::OnInitialize();
}

void BuildCandidateVisibility::FillSources()
{
    FindIfMissing(this, builder);
    FindIfMissing(this, selection);
    ParentIfMissing(this, joint);
}

void BuildCandidateVisibility::Listen(bool subscribe)
{
    ListenTo(builder, subscribe);
    ListenTo(selection, subscribe);
}

void BuildCandidateVisibility::OnRefresh()
{
    // The joint is passed to both queries below, so a marker without one is settled here.
    if (!joint)
    {
        SetVisible(false);
        return;
    }
    // Being a candidate counts only during a drag, while a selected joint is marked at any time.
    // After the release a joint that was merely a candidate is hidden, and a selected one stays
    // visible.
    const bool candidate = Alive(builder) && builder->IsDragging() && builder->IsEndCandidate(joint);
    SetVisible(candidate || (Alive(selection) && selection->ContainsJoint(joint)));
}

Ref<System::Object> PrimarySelectionVisibility::OnInitialize()
{
    ParentIfMissing(this, joint);
    return UiVisibilityController::OnInitialize();
}

void PrimarySelectionVisibility::FillSources()
{
    FindIfMissing(this, selection);
    // The instance is fetched only if one exists. Otherwise the gate stays null, the marker is
    // hidden, and the next enable tries again.
    if (!gate && SelectionMode::DoesInstanceExist())
        gate = SelectionMode::get_Instance();
    ParentIfMissing(this, joint);
}

void PrimarySelectionVisibility::Listen(bool subscribe)
{
    ListenTo(selection, subscribe);
    ListenTo(gate, subscribe);
}

void PrimarySelectionVisibility::OnRefresh()
{
    // The marker needs the active gate as well as the matching joint; a moving joint alone does
    // not show it.
    SetVisible(Alive(gate) && gate->get_Active() && Alive(selection) && Same(selection->get_MovingJoint(), joint));
}

void EnabledSingletonVisibility::OnRefresh()
{
    // The singleton is fetched at each refresh and not kept, so a replaced instance is noticed;
    // with none, the marker is hidden.
    const Ref<MirroredSingleton> mirrored =
        MirroredSingleton::DoesInstanceExist() ? MirroredSingleton::get_Instance() : Ref<MirroredSingleton>();
    SetVisible(Alive(mirrored) && mirrored->get_enabled());
}

Ref<System::Object> DebugVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(),
                                    ResolveIfMissing(this, debugSwitch));
}

void DebugVisibility::OnRefresh()
{
    SetVisible(Alive(debugSwitch) && debugSwitch->get_IsActive());
}

Ref<System::Object> ArrivalGoalVisibility::OnInitialize()
{
    // The goal and the zone are found by separate lookups, and the refresh below needs both, so
    // the marker stays hidden until the second has finished.
    return Ostrevan::RoutineSet::Of3(ApplyDefaultChildState(),
                                     ResolveIfMissing(this, goal),
                                     ResolveIfMissing(this, zone));
}

void ArrivalGoalVisibility::OnRefresh()
{
    SetVisible(Alive(goal) && Alive(zone) && goal->IsReached(zone));
}

Ref<System::Object> ArrivalCountVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(),
                                    ResolveIfMissing(this, zone));
}

void ArrivalCountVisibility::OnRefresh()
{
    // A count of 0 hides the marker; the first arrival, count 1, shows it.
    SetVisible(Alive(zone) && zone->get_Count() > 0);
}

Ref<System::Object> FlippedSpawnVisibility::OnInitialize()
{
    ParentIfMissing(this, point);
    return UiVisibilityController::OnInitialize();
}

void FlippedSpawnVisibility::OnRefresh()
{
    // The flag is read from the spawn point found in OnInitialize; without a live point the marker
    // is hidden.
    SetVisible(Alive(point) && point->flipped);
}

Ref<System::Object> ScreenCutoutVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(),
                                    ResolveIfMissing(this, tables));
}

void ScreenCutoutVisibility::OnRefresh()
{
    // The answer comes from a static call, so it does not wait for the lookup started in
    // OnInitialize.
    SetVisible(TableData::ScreenHasCutout());
}
} // namespace Brenvik
