/*
 * Ties the save conflict dialog together around one shared object, the synchronisation's pending
 * conflict. Version views read a copy from it, the labels turn that copy into text, and the choice
 * buttons write the decision back into it. Views and buttons look the conflict up at each read or
 * click instead of keeping it. The reload handler works apart from this, through its overlay and
 * teardown steps.
 */
#include "Game/Options/SaveConflictDialog.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/YieldInstruction.h"
#include "ScriptAPI/UI/Button.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <cstdio>

namespace Brenvik
{
Ref<System::Object> ConflictVersionView::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<OstrevanFiles::CloudSyncedFileSystem>(this, sync));
}

Ref<SaveContainer> ConflictVersionView::get_Value()
{
    // Without a conflict VersionOf is not called, so its overrides can use their argument without
    // a null test.
    if (!sync || !sync->PendingConflict)
        return ScriptRuntime::New<SaveContainer>();
    return VersionOf(sync->PendingConflict);
}

Ref<System::String> SaveDeviceLabel::Format(Ref<ConflictVersionView> from)
{
    // A missing view becomes a null version, so the single test below covers it along with a
    // missing trailer or name.
    Ref<SaveContainer> version = from ? from->get_Value() : Ref<SaveContainer>();
    if (!version || !version->Trailer || !version->Trailer->DeviceName)
        return System::String::Empty();
    return version->Trailer->DeviceName;
}

Ref<System::String> SaveTimeLabel::FormatTime(System::DateTime savedAt)
{
    // Converted before the fields are read, since the date can change as well: 23:30 UTC shown two
    // hours ahead is 01:30 on the next day.
    const System::DateTime local = savedAt.ToLocalTime();
    char text[32];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d", static_cast<int>(local.get_Year()),
                  static_cast<int>(local.get_Month()), static_cast<int>(local.get_Day()),
                  static_cast<int>(local.get_Hour()), static_cast<int>(local.get_Minute()));
    return System::String::FromUtf8(text);
}

Ref<System::String> SaveTimeLabel::Format(Ref<ConflictVersionView> from)
{
    Ref<SaveContainer> version = from ? from->get_Value() : Ref<SaveContainer>();
    if (!version || !version->Trailer)
        return System::String::Empty();
    return FormatTime(version->Trailer->Timestamp);
}

Ref<System::String> DeviceNameLabel::GetText()
{
    return OstrevanFiles::SaveTrailer::CurrentDeviceName();
}

Ref<System::Object> VersionChoiceButton::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> VersionChoiceButton::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(),
                                      ResolveComponent<OstrevanFiles::CloudSyncedFileSystem>(this, sync));
    if (button)
        button->set_interactable(false);
    // Started as its own routine, so initialisation ends while the button is still locked.
    StartRoutine(Unlock());
}

Ref<System::Collections::IEnumerable> VersionChoiceButton::Unlock()
{
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(kLockSeconds));
    if (button)
        button->set_interactable(true);
}

void VersionChoiceButton::OnClick()
{
    // Checked at click time, because the conflict may be absent by then even if the dialog started
    // with one.
    if (!sync || !sync->PendingConflict)
        ScriptRuntime::ThrowNullReference();
    sync->PendingConflict->Decision = static_cast<OstrevanFiles::ConflictDecision>(choice);
}

void ReloadHandler::ShowOverlay()
{
    overlay = QuarnEngine::Object::Instantiate(overlayPrefab);
}

Ref<System::Collections::IEnumerator> ReloadHandler::Teardown(int32_t mode, bool restart)
{
    // The overlay goes in every mode; only the restart branch touches other objects.
    QuarnEngine::Object::DestroyImmediate(overlay);
    if (mode == kRestartMode && restart)
    {
        QuarnEngine::Debug::Log(System::String::FromUtf8("Reload: restarting from the first scene"));
        Ref<System::Array<QuarnEngine::Object>> objects =
            QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<QuarnEngine::GameObject>());
        for (const Ref<QuarnEngine::Object>& found : *objects)
        {
            Ref<QuarnEngine::GameObject> go = ScriptRuntime::Cast<QuarnEngine::GameObject>(found);
            // Entries that do not cast to a game object are skipped before their transform is
            // read.
            if (!go)
                continue;
            if (go->get_transform()->get_root()->get_name()->ToUtf8() != kPersistentRootName)
                QuarnEngine::Object::Destroy(go);
            else
                QuarnEngine::Debug::Log(System::String::FromUtf8("Reload: keeping " + go->get_name()->ToUtf8()));
        }
        // Requested after the loop, once the objects outside the persistent root have been passed
        // to Destroy.
        QuarnEngine::SceneManagement::SceneManager::LoadScene(0);
    }
    co_return;
}
} // namespace Brenvik
