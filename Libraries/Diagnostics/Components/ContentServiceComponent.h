#pragma once
// ContentServiceComponent: a scene's self-contained stand-in for the shared-content service, holding a
// state, its message and two item lists of its own and answering like the offline backend otherwise. A
// change of state tells its change listeners. Its initialisation waits for the component its reference
// resolves to. Main thread.
#include "Libraries/Diagnostics/Services/ISharedContentBackend.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace OstrevanDiagnostics
{
class ContentServiceComponent final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ContentServiceComponent, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    ScriptRuntime::Ref<System::Object> OnInitialize() override;
    // One step: the empty step and the wait for the referenced component.
    ScriptRuntime::Ref<System::Collections::IEnumerable> Initialize();

    int32_t get_State() { return state; }
    // Only a different state is stored; state 0 clears the message; the change listeners hear it.
    void set_State(int32_t value);
    // 12 while not available (3), 100 once done (4), else 0.
    int32_t get_Progress();
    ScriptRuntime::Ref<ContentItemList> get_Items() { return items; }
    ScriptRuntime::Ref<ContentItemList> get_OwnItems() { return ownItems; }
    static ScriptRuntime::Ref<System::String> get_ServiceText();
    ScriptRuntime::Ref<System::String> get_Message() { return message; }
    // Tells nobody.
    void set_Message(ScriptRuntime::Ref<System::String> value) { message = value; }
    bool Query3() { return false; }
    void Command5(ScriptRuntime::Ref<System::Object>) {}
    void Command11(ScriptRuntime::Ref<System::Object>) {}
    void SetStatus(int32_t) {}
    void RequestPreview(ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<ContentRequestStatus>,
                        ScriptRuntime::Ref<Ostrevan::SimpleCallback>)
    {
    }
    void Upload(int32_t, int32_t, ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<UploadProgressCallback>,
                ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::String>,
                ScriptRuntime::Ref<UploadCompletedCallback>)
    {
    }

    SCRIPT_HIDDEN static constexpr int32_t kNotAvailableState = 3;
    SCRIPT_HIDDEN static constexpr int32_t kDoneState = 4;
    SCRIPT_HIDDEN static constexpr int32_t kNotAvailableProgress = 12;
    SCRIPT_HIDDEN static constexpr int32_t kDoneProgress = 100;

    // Switches the menus read; none of this component's operations does.
    bool option0 = true;
    bool option1 = true;
    bool option2 = true;
    bool option3 = true;
    bool option4 = true;
    bool option5 = true;
    bool option6 = true;
    bool option7 = true;
    SCRIPT_EVENT(Changed, Ostrevan::SimpleCallback)
    int32_t state = 0;
    ScriptRuntime::Ref<ContentItemList> items;
    ScriptRuntime::Ref<ContentItemList> ownItems;
    ScriptRuntime::Ref<System::String> message;
    // The component the initialisation waits for (looked up when the scene leaves it empty).
    ScriptRuntime::Ref<Ostrevan::ExtendedBehaviour> dependency;
};
} // namespace OstrevanDiagnostics
