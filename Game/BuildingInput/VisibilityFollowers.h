#pragma once
// The visibility followers: markers that show or hide the children of their object by a condition read
// from other components (the link builder, the joint selection, a bridge element or link, the selection
// mode, the debug switch, arrival zones and goals, the screen's cutout) and refresh when those announce a
// change. Enabling fills the missing sources, subscribes, then refreshes once; disabling first clears the
// visibility state (the base), then unsubscribes. A source that is missing (or no longer alive) is not
// listened to, and a condition that needs it is false. Main thread.
#include "Game/UiState/UiVisibilityController.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Renderer.h"

namespace Brenvik
{
class ArrivalGoal;
class ArrivalZone;
class BridgeElement;
class BridgeJoint;
class BridgeLink;
class DebugSwitch;
class GameEvent;
class LinkBuilder;
class MarkerSettings;
class SelectionController;
class SelectionMode;
class SpawnPoint;
class TableData;
class VehicleHandlingState;
namespace Session
{
class SelectionManager;
}

class VisibilityFollower : public UiVisibilityController
{
    SCRIPT_CLASS(VisibilityFollower, UiVisibilityController)

public:
    // Engine messages: the base, the missing sources, the subscriptions, one refresh; the base's disabling,
    // then the subscriptions undone.
    void OnEnable();
    void OnDisable();

protected:
    // The sources an enabling fills when they are missing.
    SCRIPT_HIDDEN virtual void FillSources() {}
    // Adds (or removes) the member's callbacks on its sources' change signals.
    SCRIPT_HIDDEN virtual void Listen(bool subscribe) { (void)subscribe; }
    SCRIPT_HIDDEN void ListenTo(const Ref<Ostrevan::ExtendedBehaviour>& source, bool subscribe);
    SCRIPT_HIDDEN void ListenTo(const Ref<GameEvent>& source, bool subscribe);
    SCRIPT_HIDDEN void RefreshNow() { OnRefresh(); }

private:
    Ref<Ostrevan::ChangeCallback> m_OnChange;
    Ref<System::Action<>> m_OnEvent;
};

class ElementHandlingVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(ElementHandlingVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<BridgeElement> element;
    Ref<VehicleHandlingState> handling;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};

// Shown while the session's picked bridge part is this element.
class ElementSelectedVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(ElementSelectedVisibility, VisibilityFollower)

public:
    void OnRefresh() override;

    Ref<BridgeElement> element;
    Ref<Session::SelectionManager> current;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};

class BuildModeVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(BuildModeVisibility, VisibilityFollower)

public:
    void OnRefresh() override;

    Ref<LinkBuilder> builder;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};

class SelectionModeVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(SelectionModeVisibility, VisibilityFollower)

public:
    void OnRefresh() override;

    Ref<SelectionMode> mode;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};

class ValidLinkVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(ValidLinkVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<BridgeLink> link;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};

// Shown on a preview link and on the links of the joint being moved.
class LinkSelectionVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(LinkSelectionVisibility, VisibilityFollower)

public:
    void OnRefresh() override;

    Ref<SelectionController> selection;
    Ref<BridgeLink> link;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};

// Shown on the joint the dragged link ends at.
class BuildEndJointVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(BuildEndJointVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<LinkBuilder> builder;
    Ref<BridgeJoint> joint;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};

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

// Shown on the joints a drag may end at and the joints a move may snap to.
class BuildCandidateVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(BuildCandidateVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<LinkBuilder> builder;
    Ref<SelectionController> selection;
    Ref<BridgeJoint> joint;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};

// Shown on the joint being moved.
class PrimarySelectionVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(PrimarySelectionVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<SelectionController> selection;
    Ref<SelectionMode> gate;
    Ref<BridgeJoint> joint;

protected:
    SCRIPT_HIDDEN void FillSources() override;
    SCRIPT_HIDDEN void Listen(bool subscribe) override;
};

class EnabledSingletonVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(EnabledSingletonVisibility, VisibilityFollower)

public:
    void OnRefresh() override;
};

class DebugVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(DebugVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<DebugSwitch> debugSwitch;
};

class ArrivalGoalVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(ArrivalGoalVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<ArrivalGoal> goal;
    Ref<ArrivalZone> zone;
};

class ArrivalCountVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(ArrivalCountVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<ArrivalZone> zone;
};

class FlippedSpawnVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(FlippedSpawnVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<SpawnPoint> point;
};

// Fills the screen's cutout (the table data's test); the table data must be there.
class ScreenCutoutVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(ScreenCutoutVisibility, VisibilityFollower)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<TableData> tables;
};

class PlainVisibility final : public VisibilityFollower
{
    SCRIPT_CLASS(PlainVisibility, VisibilityFollower)
};
} // namespace Brenvik
