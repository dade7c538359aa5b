/*
 * Draws a two-point line from the point being built to this object. Enabling finds missing sources
 * and registers one callback with the builder, the selection and the mode; their changes lead to
 * OnRefresh, which picks the start point or hides the line.
 */
#include "Game/BuildingInput/GuideLine.h"

#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/LinkBuilder.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/BuildingInput/SourceLookup.h"
#include "Game/LevelData/ModelUnits.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using namespace SourceLookup;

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
    // Created once and kept, so OnDisable removes the same callback that was added and a later
    // enable reuses it.
    if (!m_OnChange)
        m_OnChange = Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { OnRefresh(); });
    if (builder)
        builder->AddChangeListener(m_OnChange);
    if (selection)
        selection->AddChangeListener(m_OnChange);
    if (mode)
        mode->AddChangeListener(m_OnChange);
    // Draws the current state at once, since a drag or move may already be under way with no
    // further change to report it.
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
    // A drag wins over a joint being moved; the selection is consulted only when no drag runs.
    if (Alive(builder) && builder->IsDragging())
        anchor = builder->GetEndPoint();
    else if (!Alive(mode) || !mode->get_Active() || !Alive(selection) || !selection->get_MovingJoint())
    {
        line->set_enabled(false);
        return;
    }
    else
        anchor = BridgeJoint::ModelPosition(Ref<QuarnEngine::Component>(selection->get_MovingJoint()));
    // The anchor is in model units and needs converting, while the transform's position is already
    // in scene space.
    line->SetPosition(0, ModelUnits::ToScenePoint(anchor));
    line->SetPosition(1, get_transform()->get_position());
    line->set_enabled(true);
}
} // namespace Brenvik
