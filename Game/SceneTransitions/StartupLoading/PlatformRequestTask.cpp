/*
 * Starts its own run once the base initialisation and the guard lookup are done, and leaves it to
 * that run to decide whether anything is asked. The request's callback and the waiting routine
 * meet in the result field: the callback writes the answer there, and the routine looks at it once
 * a frame until it is no longer pending.
 */
#include "Game/SceneTransitions/StartupLoading/PlatformRequestTask.h"

#include "Game/Screens/ScreenFlag.h"
#include "Libraries/FileSystem/Manager/FileSystemManager.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Stores/StoreLink.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"

namespace Brenvik
{
namespace
{
// The task's run: argument 1, hosted by the task itself.
constexpr int32_t kRequestRunArgument = 1;
} // namespace

Ref<System::Object> PlatformRequestTask::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> PlatformRequestTask::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::TaskBehaviour::OnInitialize(),
                                      ResolveComponent<ScreenFlag>(this, guard));
    Run(kRequestRunArgument, nullptr);
}

bool PlatformRequestTask::ShouldRequest()
{
    // Evaluated left to right: a guard that was not found means no request, and the store link's
    // instance is read only after it is known to exist.
    return guard && !guard->get_isSet() &&
           static_cast<int32_t>(QuarnEngine::Application::get_platform()) == kAndroidPlatform &&
           Ostrevan::StoreLink::DoesInstanceExist() &&
           Ostrevan::StoreLink::get_Instance()->storeKind == Ostrevan::StoreKind::Store4;
}

Ref<System::Collections::IEnumerator> PlatformRequestTask::RunRoutine(int32_t argument)
{
    // Leaving here completes the run without a log line and with result untouched.
    if (!ShouldRequest())
        co_return;
    co_yield nullptr;
    // Pending is stored before the request goes out; set afterwards, it would overwrite an answer
    // given during the call itself and the loop would wait on.
    result = OstrevanFiles::FileSystemManager::kPlatformRequestPending;
    // The callback captures a Ref instead of a bare this, so it keeps its own reference to the
    // task whose field it writes.
    Ref<PlatformRequestTask> self(this);
    OstrevanFiles::FileSystemManager::RunPlatformRequest(
        Ref<System::Object>(System::String::FromUtf8("storage")),
        System::Action<int32_t>::FromLambda([self](int32_t answer) { self->result = answer; }));
    while (result == OstrevanFiles::FileSystemManager::kPlatformRequestPending)
        co_yield nullptr;
    QuarnEngine::Debug::Log(System::String::FromUtf8(
        result == OstrevanFiles::FileSystemManager::kPlatformRequestGranted ? kGrantedMessage : kRefusedMessage));
}
} // namespace Brenvik
