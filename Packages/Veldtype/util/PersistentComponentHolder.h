#pragma once
// PersistentComponentHolder: the one process-wide held component. The first GetOrCreate<T> makes a
// game object that survives scene loads with a new T on it; later calls return that component while it
// lives (as a T, or the invalid-cast error for another type) and make a new one after it was destroyed.
// After MarkQuitting, which the application's quit runs (Application.quitting, hooked at the first
// creation), every call returns none and nothing is made again. The quitting flag and the held
// reference are read without the lock; creation runs under it, so concurrent first requests make one
// component (a request for another type that lost that race raises UtilitiesException). Creating calls the engine, so a call that may create runs on the main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/SystemType.h"

#include <atomic>
#include <mutex>
#include <string>

namespace Veldtype
{
// The error of a failed check of the plug-ins module's helpers; its cause carries the check's message.
class UtilitiesException final : public System::Exception
{
    SCRIPT_CLASS(UtilitiesException, System::Exception)

public:
    void Ctor(ScriptRuntime::Ref<System::String> message, ScriptRuntime::Ref<System::Exception> innerException)
    {
        System::Exception::Ctor(message, innerException);
    }

    // Raises a UtilitiesException over an invalid-operation error with message when condition is false.
    SCRIPT_HIDDEN static void Require(bool condition, std::string_view message);
};

class PersistentComponentHolder final
{
public:
    PersistentComponentHolder() = delete;

    template <class T> static ScriptRuntime::Ref<T> GetOrCreate()
    {
        if (s_isQuitting.load(std::memory_order_seq_cst))
            return nullptr;
        if (ScriptRuntime::Ref<QuarnEngine::Component> held = s_instance.LoadAtomic();
            QuarnEngine::Object::op_Inequality(held, nullptr))
            return ScriptRuntime::Cast<T>(held);
        const std::lock_guard<std::mutex> hold(s_lock);
        const ScriptRuntime::Ref<System::Type> type = ScriptRuntime::TypeOf<T>();
        const ScriptRuntime::Ref<QuarnEngine::Component> seen = s_instance.LoadAtomic();
        const bool none = QuarnEngine::Object::op_Equality(seen, nullptr);
        UtilitiesException::Require(none || s_instanceType.Get() == type.Get(), kOtherTypeHeld);
        if (!none)
            return ScriptRuntime::Cast<T>(seen);
        s_instanceType = type;
        HookQuitOnce();
        auto host = ScriptRuntime::New<QuarnEngine::GameObject>();
        const ScriptRuntime::Ref<QuarnEngine::Component> made = host->AddComponent<T>();
        s_instance.CompareExchange(made, seen); // every writer holds s_lock, so this store always happens
        host->set_name(System::String::FromUtf8(type->get_FullName()->ToUtf8() + kNameSuffix));
        QuarnEngine::Object::DontDestroyOnLoad(host);
        return ScriptRuntime::Cast<T>(made);
    }

    static void MarkQuitting() { s_isQuitting.store(true, std::memory_order_seq_cst); }

    static constexpr const char* kNameSuffix = " (persistent)";
    static constexpr const char* kOtherTypeHeld = "The held component was made for another type.";

private:
    // Subscribes MarkQuitting to the application's quit the first time; under s_lock.
    static void HookQuitOnce();

    static inline ScriptRuntime::Ref<QuarnEngine::Component> s_instance;
    static inline bool s_quitHooked = false; // guarded by s_lock
    static inline ScriptRuntime::Ref<System::Type> s_instanceType;
    static inline std::mutex s_lock;
    static inline std::atomic<bool> s_isQuitting{false};
};
} // namespace Veldtype
