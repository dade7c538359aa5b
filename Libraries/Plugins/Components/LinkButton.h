#pragma once
// LinkButton: a demonstration button that opens kAddress in the platform's browser (this host records
// the address). Draws in the GUI pass. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace OstrevanPlugins
{
class LinkButton final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(LinkButton, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kCaption = "Open the project page";
    SCRIPT_HIDDEN static constexpr const char* kAddress = "https://example.org/ostrevan";

    void OnGUI();
};
} // namespace OstrevanPlugins
