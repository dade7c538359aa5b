/*
 * Raises the helpers' failed checks as an exception wrapped around its cause, and ties the holder
 * to the application's quit.
 */
#include "Packages/Veldtype/util/PersistentComponentHolder.h"

#include "ScriptAPI/Core/Application.h"

namespace Veldtype
{
void UtilitiesException::Require(bool condition, std::string_view message)
{
    if (condition)
        return;
    auto cause = ScriptRuntime::New<System::InvalidOperationException>(System::String::FromUtf8(message));
    ScriptRuntime::Raise(ScriptRuntime::New<UtilitiesException>(
        System::String::FromUtf8("A check of the plug-in helpers failed."), ScriptRuntime::Ref<System::Exception>(cause)));
}

void PersistentComponentHolder::HookQuitOnce()
{
    if (s_quitHooked)
        return;
    // Without this flag, each component made after a destroyed one would subscribe MarkQuitting
    // again.
    s_quitHooked = true;
    QuarnEngine::Application::add_quitting(System::Action<>::Static<&PersistentComponentHolder::MarkQuitting>());
}
} // namespace Veldtype
