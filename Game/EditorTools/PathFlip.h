#pragma once
// A small component of the level scene: PathFlip mirrors its object from the sign source whenever the level
// path changes: the local scale becomes (x, -|y| * s, z), s = +1 for a source of 0 or more, else -1.
// Main thread.
#include "Game/EditorTools/SignSource.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class PolylinePath;

class PathFlip final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PathFlip, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();
    void Apply();

    // Found on this object at initialisation when not set.
    Ref<PolylinePath> path;
    Ref<SignSource> signSource;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    void Listen(bool on);

    Ref<System::Action<>> m_OnPathChanged;
    bool m_Listening = false;
};
} // namespace Brenvik
