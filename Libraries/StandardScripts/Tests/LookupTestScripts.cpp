/*
 * Lets a test plant code in one static slot that each waking AwakeHook runs until the slot is
 * emptied, and has ScriptedResolver count the questions and return a preset answer whatever the
 * arguments.
 */
#include "Libraries/StandardScripts/Tests/LookupTestScripts.h"

namespace StandardScriptsTests
{
std::function<void()>& AwakeHook::OnAwake()
{
    static std::function<void()> s_OnAwake;
    return s_OnAwake;
}

void AwakeHook::Awake()
{
    if (OnAwake())
        OnAwake()();
}

Ref<System::Object> ScriptedResolver::Resolve(Ref<QuarnEngine::Transform>, Ref<System::Type>, Ref<System::String>,
                                              Ref<QuarnEngine::Component>, bool)
{
    ++m_Questions;
    return m_Answer;
}
} // namespace StandardScriptsTests
