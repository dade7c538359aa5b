#pragma once
// PairHighlight: a portal's highlight element. A portal is always related to its partner in the pair
// registry; when a connection starts from another portal, the source's partner is shown and every other
// portal dimmed, and a connection from any other kind of element shows it. Its marker is the level
// editor's portal marker. The highlight element of each partner is looked up once in the partner's
// children and kept for the class. Main thread.
#include "Game/Highlights/HighlightElement.h"

namespace Brenvik
{
class LevelEditor;
class Portal;
class PortalPairRegistry;

class PairHighlight final : public HighlightElement
{
    SCRIPT_CLASS(PairHighlight, HighlightElement)

public:
    // The element's routine, the level editor and the pair registry, then the owner's portal.
    Ref<System::Object> OnInitialize() override;

    Ref<QuarnEngine::GameObject> get_MarkerPrefab() override;
    bool HasRelations() override { return true; }
    Ref<System::Collections::Generic::List<IHighlightElement>> CollectRelated() override;
    void UpdateState(Ref<IHighlightElement> source) override;

    Ref<LevelEditor> levelEditor;
    Ref<PortalPairRegistry> links;
    Ref<Portal> linked;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializePair();
    // The partner's element, looked up in its children (inactive ones included) on first use.
    SCRIPT_HIDDEN static Ref<PairHighlight> ElementOf(const Ref<Portal>& portal);

    SCRIPT_HIDDEN static inline Ref<System::Collections::Generic::Dictionary<Portal, PairHighlight>> s_ByPortal;
};
} // namespace Brenvik
