/*
 * Marks one joint in one of two colours: a drag of anything but rope is tested first, then the
 * active selection mode. Four sources trigger the refresh, which sets both the visibility and the
 * colour of the material taken from the renderer at enabling.
 */
#include "Game/BuildingInput/VisibilityFollowers/BuildJointTint.h"

#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/LinkBuilder.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/BridgeData/LinkTypes.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/BuildingInput/DebugSwitch.h"
#include "Game/BuildingInput/MarkerSettings.h"
#include "Game/BuildingInput/SourceLookup.h"
#include "Game/BuildingInput/VisibilityFollowers/JointMatch.h"
#include "ScriptAPI/Core/Material.h"

namespace Brenvik
{
using namespace SourceLookup;
using JointMatch::Same;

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
    // Read again at each enabling, replacing whatever was held; without a live renderer it becomes
    // null and Tint does nothing.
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
    // Missing settings count as markers off, which hides the children in both cases below.
    const bool markers = Alive(settings) && settings->get_ShowMarkers();
    // A rope drag marks no start joint.
    if (Alive(builder) && builder->IsDragging() && builder->linkType != LinkType::Rope)
    {
        // The colour is written even when this joint is not the start or markers are off.
        SetVisible(Same(builder->GetStartJoint(), joint) && markers);
        Tint(startColor);
        return;
    }
    // A rope drag also gets here, so with the mode active it can still show the moved joint. With
    // the mode off the material keeps its last colour.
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
} // namespace Brenvik
