#pragma once
// A visibility follower that tints the joint a drag starts at or the joint being moved. Main thread.
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Renderer.h"

namespace Brenvik
{
class BridgeJoint;
class LinkBuilder;
class MarkerSettings;
class SelectionController;
class SelectionMode;

// Shown on the drag's start joint (in startColor) or the moved joint (in moveColor) while the marker
// settings allow; the colour goes into the renderer's shared material, so every user of it follows.
class BuildJointTint final : public VisibilityFollower
{
    SCRIPT_CLASS(BuildJointTint, VisibilityFollower)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<LinkBuilder> builder;
    Ref<SelectionController> selection;
    Ref<SelectionMode> mode;
    Ref<MarkerSettings> settings;
    Ref<BridgeJoint> joint;
    Ref<QuarnEngine::Renderer> tintRenderer;
    QuarnEngine::Color startColor{};
    QuarnEngine::Color moveColor{};
    Ref<QuarnEngine::Material> material;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;

private:
    SCRIPT_HIDDEN void Tint(QuarnEngine::Color colour);
};
} // namespace Brenvik
