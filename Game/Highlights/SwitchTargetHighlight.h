#pragma once
// SwitchTargetHighlight: the highlight element of an object switches drive. listensToOn says which list
// of a channel connects it (the on list when set, the default; else the off list): it is related to the
// switch elements of every owned channel holding its object on that list, in channel order. When a
// connection starts from another switch target it is dimmed, from anything else shown. Its marker is the
// level editor's switch-target marker. The switch element of each channel is looked up once in the
// owner's children and kept for the class. Main thread.
#include "Game/Highlights/HighlightElement.h"

namespace Brenvik
{
class LevelEditor;
class SwitchChannel;
class SwitchHighlight;
class SwitchRegistry;
class SwitchableObject;

class SwitchTargetHighlight final : public HighlightElement
{
    SCRIPT_CLASS(SwitchTargetHighlight, HighlightElement)

public:
    // The element's routine with the level editor, the switch-driven object and the switch registry.
    Ref<System::Object> OnInitialize() override;

    Ref<QuarnEngine::GameObject> get_MarkerPrefab() override;
    bool HasRelations() override;
    Ref<System::Collections::Generic::List<IHighlightElement>> CollectRelated() override;
    void UpdateState(Ref<IHighlightElement> source) override;

    bool listensToOn = true;
    Ref<LevelEditor> levelEditor;
    Ref<SwitchRegistry> links;
    Ref<SwitchableObject> linked;

private:
    // The channel has an owner and holds linked on this element's list.
    SCRIPT_HIDDEN bool Connects(const Ref<SwitchChannel>& channel);
    SCRIPT_HIDDEN static Ref<SwitchHighlight> ElementOf(const Ref<SwitchChannel>& channel);

    SCRIPT_HIDDEN static inline Ref<System::Collections::Generic::Dictionary<SwitchChannel, SwitchHighlight>> s_ByChannel;
};
} // namespace Brenvik
