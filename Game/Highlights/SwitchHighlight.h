#pragma once
// SwitchHighlight: a switch's highlight element. It is related to the switch-target elements of the
// objects listening to its channel (on-listeners to those listening on the on list, off-listeners to
// those on the off list); when a connection starts from another switch it is dimmed, from anything
// else shown. bothLists: objects connected to this switch listen on both lists of its channel. Its
// marker is the level editor's switch marker. The highlight elements of each driven object are looked
// up once in its children and kept for the class. Main thread.
#include "Game/Highlights/HighlightElement.h"

namespace Brenvik
{
class LevelEditor;
class Switch;
class SwitchRegistry;
class SwitchableObject;

class SwitchHighlight final : public HighlightElement
{
    SCRIPT_CLASS(SwitchHighlight, HighlightElement)

public:
    // The element's routine with the level editor, the switch and the switch registry.
    Ref<System::Object> OnInitialize() override;

    Ref<QuarnEngine::GameObject> get_MarkerPrefab() override;
    bool HasRelations() override;
    Ref<System::Collections::Generic::List<IHighlightElement>> CollectRelated() override;
    void UpdateState(Ref<IHighlightElement> source) override;

    Ref<LevelEditor> levelEditor;
    Ref<SwitchRegistry> links;
    Ref<Switch> linked;
    bool bothLists = false;

private:
    // The driven object's highlight elements, looked up in its children (inactive ones included) on first
    // use.
    SCRIPT_HIDDEN static Ref<System::Collections::Generic::List<HighlightElement>> ElementsOf(const Ref<SwitchableObject>& target);
    SCRIPT_HIDDEN static void AddListening(const Ref<System::Collections::Generic::List<SwitchableObject>>& listeners, bool onList,
                                           const Ref<System::Collections::Generic::List<IHighlightElement>>& related);

    SCRIPT_HIDDEN static inline Ref<System::Collections::Generic::Dictionary<SwitchableObject, System::Collections::Generic::List<HighlightElement>>>
        s_ByTarget;
};
} // namespace Brenvik
