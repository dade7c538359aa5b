/*
 * Puts a short sequence of requested presses in front of the progress reset. Initialisation
 * subscribes to the input source and draws the first command; OnConfirmCommand then judges each
 * press, moves the count and draws again, while OnClick goes straight to the reset. The requested
 * command and the count change through their setters, which notify the listeners.
 */
#include "Game/Options/ResetProgressButton.h"

#include "Game/Input/InputReceiver.h"
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Game/Saves/SaveGameStore.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Libraries/StandardScripts/Collections/CollectionUtility.h"

namespace Brenvik
{
void ResetProgressButton::Ctor()
{
    ButtonClickHandler::Ctor();
    candidateCommands = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    for (int32_t command : kDefaultCandidates)
        candidateCommands->Add(command);
}

void ResetProgressButton::OnClick()
{
    ResetProgress();
}

Ref<System::Object> ResetProgressButton::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ResetProgressButton::InitializeSteps()
{
    // The base steps are yielded first; the input source is read only once control comes back
    // here.
    co_yield ButtonClickHandler::OnInitialize();
    if (!inputSource)
        ScriptRuntime::ThrowNullReference();
    inputSource->add_ActionTriggered(ActionHandler::Bind<&ResetProgressButton::OnConfirmCommand>(this));
    PickNextCommand();
}

void ResetProgressButton::OnDestroy()
{
    ButtonClickHandler::OnDestroy();
    // Without a source nothing was subscribed.
    if (inputSource)
        inputSource->remove_ActionTriggered(ActionHandler::Bind<&ResetProgressButton::OnConfirmCommand>(this));
}

void ResetProgressButton::set_requestedCommand(int32_t value)
{
    requestedCommand = value;
    NotifyChanged();
}

void ResetProgressButton::set_progress(int32_t value)
{
    progress = value;
    NotifyChanged();
}

void ResetProgressButton::PickNextCommand()
{
    set_requestedCommand(Ostrevan::CollectionUtility::PickRandom(candidateCommands));
    NotifyChanged();
}

void ResetProgressButton::OnConfirmCommand(int32_t, InputAction command, InputPhase phase)
{
    // Other phases of a command neither add to the count nor clear it.
    if (phase != InputPhase::Pressed)
        return;
    if (static_cast<int32_t>(command) != requestedCommand)
    {
        // A wrong press clears the count but keeps the requested command, since no new one is
        // drawn on this path.
        set_progress(0);
        return;
    }
    set_progress(progress + 1);
    // With requiredPresses at 3, the third right press in a row takes progress from 2 to 3 and
    // resets.
    if (progress >= requiredPresses)
        ResetProgress();
    PickNextCommand();
}

void ResetProgressButton::ResetProgress()
{
    SaveGameStore::get_Instance()->ResetProgress();
    // The selection and the catalog are touched only if their instances already exist.
    if (LevelSelection::DoesInstanceExist())
        LevelSelection::get_Instance()->Select(Ref<System::Object>(), 0.0f);
    if (LevelCatalog::DoesInstanceExist())
        LevelCatalog::get_Instance()->SelectDefaultGroup();
    // A negative delay: the loader's default.
    SceneLoader::get_Instance()->LoadScene(System::String::FromUtf8(LevelObjectLoader::kMenuScene),
                                           {.loadAsync = false});
}
} // namespace Brenvik
