/*
 * Report carries one raw contact through the bridge in a fixed order: slot state in, records made,
 * slot state stored, records dispatched. ReportValue skips the slots and the queue and dispatches
 * a single record it builds itself. Both work on the bridge's static state, so captures and slots
 * carry over between calls.
 */
#include "StandIns/GestureKit/Tests/ContactCaptureHook.h"

#include "Libraries/Plugins/Input/TouchContactBridge.h"

#include <vector>

namespace GestureKitTests
{
namespace ContactCaptureHook
{
using OstrevanPlugins::ContactPhase;
using OstrevanPlugins::ContactRecord;
using OstrevanPlugins::TouchContactBridge;
using QuarnEngine::Vector2;

void StartCapture()
{
    TouchContactBridge::IsCaptureActive(); // sets the class up first, which restarts the capture
    TouchContactBridge::captureState = TouchContactBridge::kCaptureActive;
}

void StopCapture()
{
    TouchContactBridge::ResetCapture();
}

void Report(int32_t slot, int32_t kind, Vector2 position)
{
    bool down = TouchContactBridge::IsContactDown(slot);
    // The slot's stored position is passed before SetContact overwrites it, so the bridge sees
    // both the old and the new one.
    TouchContactBridge::ProcessContact(down, kind, position, TouchContactBridge::GetContactPosition(slot));
    TouchContactBridge::SetContact(slot, down, position);
    // Taken out first: a handler may run the bridge again.
    std::vector<ScriptRuntime::Ref<ContactRecord>> records;
    ScriptRuntime::Ref<System::Collections::Generic::List<ContactRecord>> queue = TouchContactBridge::get_eventQueue();
    for (int32_t i = 0; i < queue->Count(); ++i)
        records.push_back((*queue)[i]);
    // Dispatch comes after SetContact, so a handler that polls the slot finds this report's
    // position.
    for (const ScriptRuntime::Ref<ContactRecord>& record : records)
        record->Dispatch(slot);
}

void ReportValue(int32_t kind, Vector2 position, float value)
{
    ScriptRuntime::Ref<ContactRecord> record = ScriptRuntime::New<ContactRecord>();
    record->phase = static_cast<ContactPhase>(kind);
    record->position = position;
    record->DispatchValue(value);
}
} // namespace ContactCaptureHook
} // namespace GestureKitTests
