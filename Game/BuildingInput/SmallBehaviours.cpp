#include "Game/BuildingInput/SmallBehaviours.h"

#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/LinkBuilder.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/BuildingInput/MarkerSources.h"
#include "Game/BuildingInput/SourceLookup.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace Brenvik
{
using namespace SourceLookup;

// --- GuideLine ---
void GuideLine::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    FindIfMissing(this, builder);
    FindIfMissing(this, selection);
    FindIfMissing(this, mode);
    if (!line)
        line = GetComponent<QuarnEngine::LineRenderer>();
    if (line)
        line->set_enabled(false);
    if (!m_OnChange)
        m_OnChange = Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { OnRefresh(); });
    if (builder)
        builder->AddChangeListener(m_OnChange);
    if (selection)
        selection->AddChangeListener(m_OnChange);
    if (mode)
        mode->AddChangeListener(m_OnChange);
    OnRefresh();
}

void GuideLine::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    if (!m_OnChange)
        return;
    if (Alive(builder))
        builder->RemoveChangeListener(m_OnChange);
    if (Alive(selection))
        selection->RemoveChangeListener(m_OnChange);
    if (Alive(mode))
        mode->RemoveChangeListener(m_OnChange);
}

void GuideLine::OnRefresh()
{
    if (!line)
        return;
    QuarnEngine::Vector2 anchor{};
    if (Alive(builder) && builder->IsDragging())
        anchor = builder->GetEndPoint();
    else if (!Alive(mode) || !mode->get_Active() || !Alive(selection) || !selection->get_MovingJoint())
    {
        line->set_enabled(false);
        return;
    }
    else
        anchor = BridgeJoint::ModelPosition(Ref<QuarnEngine::Component>(selection->get_MovingJoint()));
    line->SetPosition(0, ModelUnits::ToScenePoint(anchor));
    line->SetPosition(1, get_transform()->get_position());
    line->set_enabled(true);
}

// --- ColorApplier ---
Ref<System::Object> ColorApplier::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ColorApplier::InitializeSteps()
{
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    target = GetComponent<QuarnEngine::UI::Graphic>();
    source = GetComponentInParent<ColorSource>();
}

void ColorApplier::ApplySourceColor()
{
    if (source && target)
        target->set_color(source->color);
}

void ColorApplier::ApplyOwnColor()
{
    if (!target)
        ScriptRuntime::ThrowNullReference("ColorApplier has no target graphic");
    target->set_color(color);
}

// --- DebugButtonSwitch ---
Ref<System::Object> DebugButtonSwitch::OnInitialize()
{
    // The behaviour to switch is the scene's choice: any behaviour would match a search by type.
    return Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(), ResolveIfMissing(this, debugSwitch));
}

void DebugButtonSwitch::OnClick()
{
    if (!debugSwitch)
        return;
    if (!behaviour)
        ScriptRuntime::ThrowNullReference("DebugButtonSwitch has no behaviour to switch");
    behaviour->set_enabled(debugSwitch->get_IsActive());
}

// --- BuildingStateProbe ---
bool BuildingStateProbe::IsBuildingState()
{
    const Ref<StateBroadcaster> broadcaster =
        StateBroadcaster::DoesInstanceExist() ? StateBroadcaster::get_Instance() : Ref<StateBroadcaster>();
    return broadcaster && LevelStates::IsBuilding(broadcaster->get_State());
}

// --- data components ---
void TextDataComponentA::Ctor()
{
    key = System::String::FromUtf8(DataComponentDefaults::kSharedKey);
    text = System::String::FromUtf8(DataComponentDefaults::kText);
    Ostrevan::ExtendedBehaviour::Ctor();
}

void TextDataComponentB::Ctor()
{
    key = System::String::FromUtf8(DataComponentDefaults::kSharedKey);
    text = System::String::FromUtf8(DataComponentDefaults::kText);
    Ostrevan::ExtendedBehaviour::Ctor();
}

void KeyedComponentA::Ctor()
{
    key = System::String::FromUtf8(DataComponentDefaults::kSharedKey);
    Ostrevan::ExtendedBehaviour::Ctor();
}

void KeyedComponentB::Ctor()
{
    key = System::String::FromUtf8(DataComponentDefaults::kSharedKey);
    Ostrevan::ExtendedBehaviour::Ctor();
}
} // namespace Brenvik
