#pragma once
// NamedPartVisibility: shows and hides named parts of a model by enabling or disabling the renderer of
// the descendant at the part's path. Names go through a fixed alias table: a pair name stands for its
// two member parts, a member alias or the single alias for one path, and the two extra names act on
// further paths as well before they are examined as paths themselves. A missing path or a part without a
// renderer is ignored. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class NamedPartVisibility final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(NamedPartVisibility, QuarnEngine::MonoBehaviour)

public:
    void Hide(Ref<System::String> partName) { Apply(partName, false); }
    void Show(Ref<System::String> partName) { Apply(partName, true); }

private:
    void Apply(Ref<System::String> partName, bool visible);
    SCRIPT_HIDDEN void ApplyPath(const char* path, bool visible);
};
} // namespace Brenvik
