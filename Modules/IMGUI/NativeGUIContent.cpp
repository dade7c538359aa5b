/*
 * Turns a script content object into a native record by reading its reference fields at resolved
 * offsets, copying the two strings and reducing the image to an instance ID. TempNativeContent
 * takes the slot at the ring's cursor, moves the cursor on and fills that slot, making the ring
 * first if there is none. Callers share this one ring, so a returned reference holds its content
 * only until the cursor comes round again or the ring is destroyed.
 */
#include "Modules/IMGUI/NativeGUIContent.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingStringText.h"
#include "Runtime/Scripting/Generated/FeatureScriptingProxies3.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace NativeGUIContentCpp
{
constexpr int32_t kRingSize = 4;

struct Ring
{
    NativeGUIContent records[kRingSize];
    int32_t next = 0;
};
Ring* s_Ring = nullptr;

// The reference in the field, or null while its offset is unresolved (no GUIContent class loaded).
ScriptingObjectPtr LoadField(ScriptingObjectPtr content, const ScriptingProxyField& field)
{
    if (field.offset < 0)
        return nullptr;
    return ScriptingObjectLoadField(reinterpret_cast<const char*>(content) + field.offset);
}

void CopyString(ScriptingObjectPtr string, UTF16String& text)
{
    // Borrowing then assigning copies the characters once, under the record's own label.
    UTF16String borrowed;
    BorrowScriptString(borrowed, reinterpret_cast<ScriptingStringPtr>(string));
    text = borrowed;
}
} // namespace NativeGUIContentCpp

void ConvertGUIContent(ScriptingObjectPtr content, NativeGUIContent& record)
{
    using Scripting::QuarnEngine::GUIContentProxy;
    if (content == nullptr)
    {
        // The record may be a reused ring slot, so each field is cleared here; otherwise the
        // content converted into it earlier would show through.
        record.text.Assign(nullptr, 0);
        record.tooltip.Assign(nullptr, 0);
        record.image = 0;
        WarningString("GUIContent is null. Use GUIContent.none.");
        return;
    }
    NativeGUIContentCpp::CopyString(NativeGUIContentCpp::LoadField(content, GUIContentProxy::Text), record.text);
    NativeGUIContentCpp::CopyString(NativeGUIContentCpp::LoadField(content, GUIContentProxy::Tooltip), record.tooltip);
    record.image = GetInstanceIDFromScriptingWrapper(NativeGUIContentCpp::LoadField(content, GUIContentProxy::Image));
}

NativeGUIContent& TempNativeContent(ScriptingObjectPtr content)
{
    using NativeGUIContentCpp::s_Ring;
    if (s_Ring == nullptr)
        CreateNativeGUIContents();
    NativeGUIContent& record = s_Ring->records[s_Ring->next];
    // The cursor wraps after the last slot: (3 + 1) % 4 = 0.
    s_Ring->next = (s_Ring->next + 1) % NativeGUIContentCpp::kRingSize;
    ConvertGUIContent(content, record);
    return record;
}

void CreateNativeGUIContents()
{
    if (NativeGUIContentCpp::s_Ring == nullptr)
        NativeGUIContentCpp::s_Ring = QUARN_NEW(NativeGUIContentCpp::Ring, kMemInput);
}

void DestroyNativeGUIContents()
{
    QUARN_DELETE(NativeGUIContentCpp::s_Ring, kMemInput);
    // Nulled so that a later TempNativeContent makes a new ring instead of writing into freed
    // memory.
    NativeGUIContentCpp::s_Ring = nullptr;
}
