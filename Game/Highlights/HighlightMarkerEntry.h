#pragma once
// One entry of the highlight marker list: a highlight element and the root of its canvas marker (none without a
// prefab). Main thread.
#include "Game/Highlights/IHighlightElement.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/RectTransform.h"

#include <functional>

namespace Brenvik
{
class HighlightMarkerEntry final : public System::Object
{
    SCRIPT_CLASS(HighlightMarkerEntry, System::Object)

public:
    Ref<IHighlightElement> element;
    Ref<QuarnEngine::RectTransform> markerRoot;
};
} // namespace Brenvik
