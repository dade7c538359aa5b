/*
 * The step and the entry view append lines to static lists, one per class, which all instances
 * share and which keep their lines until a test clears them; the button sets a state on its
 * target.
 */
#include "Game/Tests/MenuTestScripts.h"

#include "ScriptAPI/Core/GameObject.h"

namespace GameTests
{
void StateTargetButton::OnClick()
{
    target->SetValue(System::String::FromUtf8("Menu"), System::String::FromUtf8("clicked"), true);
}

Ref<System::Collections::IEnumerator> RecordedStep::RunRoutine(int32_t argument)
{
    Events().push_back(get_gameObject()->get_name()->ToUtf8() + " activated " + std::to_string(argument));
    while (!released)
        co_yield nullptr;
}

std::vector<std::string>& RecordedStep::Events()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}
void RecordingEntryView::RefreshModel()
{
    Events().push_back("bind " + (model ? model->get_Id()->ToUtf8() : std::string("-")));
}

Ref<System::Object> RecordingEntryView::OnInitialize()
{
    // Recorded before the base initialisation runs, so it precedes any bind line that the base
    // causes.
    Events().push_back("init " + (model ? model->get_Id()->ToUtf8() : std::string("-")));
    return Brenvik::EntryView::OnInitialize();
}

std::vector<std::string>& RecordingEntryView::Events()
{
    static std::vector<std::string> events;
    return events;
}
} // namespace GameTests
