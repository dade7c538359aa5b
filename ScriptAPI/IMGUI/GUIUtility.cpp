/*
 * Brackets each GUI pass and gives the controls inside it their ids, focus and state. BeginGUI
 * records the pass's owner and clears the changed flag; controls then reach the engine's hot and
 * keyboard control through the bound calls; EndGUI lays out and closes the pass, or
 * EndGUIFromException closes it and tells whether the exception was a deliberate exit. The owner
 * id links the two ends: stored at the start, it selects the layout cache again at the end. The
 * optional hooks do nothing, or answer false, while they are unset.
 */
#include "ScriptAPI/IMGUI/GUIUtility.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/IMGUI/ControlStateStore.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "StandIns/ScriptRuntime/MethodInfo.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"

namespace QuarnEngine
{
namespace GUIUtilityCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;
using ScriptRuntime::Ref;

// The layout types of EndGUI.
constexpr int32_t kLayoutInScreenLimits = 1;
constexpr int32_t kLayoutFullScreen = 2;

// Each binding pairs a C++ signature type with the script method's full name and parameter types.
// The two have to change together, since the text is what identifies the engine function.
constinit InternalCall<QuarnEngine_GUIUtility__GetControlID_Injected> s_GetControlID_Injected(
    "QuarnEngine.GUIUtility::GetControlID_Injected(System.Int32,QuarnEngine.FocusType,QuarnEngine.Rect&)");
constinit InternalCall<QuarnEngine_GUIUtility__Internal_GetHotControl>
    s_Internal_GetHotControl("QuarnEngine.GUIUtility::Internal_GetHotControl()");
constinit InternalCall<QuarnEngine_GUIUtility__Internal_SetHotControl>
    s_Internal_SetHotControl("QuarnEngine.GUIUtility::Internal_SetHotControl(System.Int32)");
constinit InternalCall<QuarnEngine_GUIUtility__Internal_GetKeyboardControl>
    s_Internal_GetKeyboardControl("QuarnEngine.GUIUtility::Internal_GetKeyboardControl()");
constinit InternalCall<QuarnEngine_GUIUtility__Internal_SetKeyboardControl>
    s_Internal_SetKeyboardControl("QuarnEngine.GUIUtility::Internal_SetKeyboardControl(System.Int32)");
constinit InternalCall<QuarnEngine_GUIUtility__get_pixelsPerPoint>
    s_get_pixelsPerPoint("QuarnEngine.GUIUtility::get_pixelsPerPoint()");
constinit InternalCall<QuarnEngine_GUIUtility__get_guiDepth> s_get_guiDepth("QuarnEngine.GUIUtility::get_guiDepth()");
constinit InternalCall<QuarnEngine_GUIUtility__set_mouseUsed>
    s_set_mouseUsed("QuarnEngine.GUIUtility::set_mouseUsed(System.Boolean)");
constinit InternalCall<QuarnEngine_GUIUtility__set_textFieldInput>
    s_set_textFieldInput("QuarnEngine.GUIUtility::set_textFieldInput(System.Boolean)");
constinit InternalCall<QuarnEngine_GUIUtility__get_systemCopyBuffer> s_get_systemCopyBuffer(
    "QuarnEngine.GUIUtility::get_systemCopyBuffer()");
constinit InternalCall<QuarnEngine_GUIUtility__set_systemCopyBuffer> s_set_systemCopyBuffer(
    "QuarnEngine.GUIUtility::set_systemCopyBuffer(System.String)");
constinit InternalCall<QuarnEngine_GUIUtility__Internal_ExitGUI>
    s_Internal_ExitGUI("QuarnEngine.GUIUtility::Internal_ExitGUI()");
// GUI's own setter is bound here as well, so that BeginGUI can reset the flag directly.
constinit InternalCall<QuarnEngine_GUI__set_changed> s_GUI_set_changed("QuarnEngine.GUI::set_changed(System.Boolean)");
} // namespace GUIUtilityCpp

using ScriptRuntime::Ref;

// The result is a bit mask: an attribute made for displays 0 and 2 gives 1 | 4 = 5. The fallback
// -1 has all bits set, so read as a mask it names all displays.
int32_t GUITargetAttribute::GetGUITargetAttrValue(Ref<System::Type> klass, Ref<System::String> methodName)
{
    if (klass.IsNull() || methodName.IsNull())
        return -1;
    using System::Reflection::BindingFlags;
    // NonPublic lets a private method be found too. Static is not among the flags, so a static
    // method of that name is not found and gives -1.
    const auto flags = static_cast<BindingFlags>(static_cast<int32_t>(BindingFlags::Instance) |
                                                 static_cast<int32_t>(BindingFlags::Public) |
                                                 static_cast<int32_t>(BindingFlags::NonPublic));
    Ref<System::Reflection::MethodInfo> method = klass->GetMethod(methodName, flags);
    if (method.IsNull())
        return -1;
    Ref<System::Attribute> attribute =
        System::Attribute::GetCustomAttribute(method, ScriptRuntime::TypeOf<GUITargetAttribute>(), true);
    if (attribute.IsNull() || attribute->GetClass() != ScriptRuntime::ClassOf<GUITargetAttribute>())
        return -1;
    return ScriptRuntime::Cast<GUITargetAttribute>(attribute)->targetDisplays;
}

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    s_SkinMode = skinMode;
    // Read again by EndGUI to get back to this owner's layout cache, and by
    // GUI::ShowWindowWithSkin to tie a window to its owner.
    s_OriginalID = instanceID;
    // Cleared before any control runs, so a change seen later in the pass was made in this pass.
    GUIUtilityCpp::s_GUI_set_changed(false);
    GUI::ResetScrollAreas();
    if (useGUILayout != 0)
        GUILayoutUtility::BeginPass(instanceID);
}

void GUIUtility::EndGUI(int32_t layoutType)
{
    // Whatever the pass's end does, the native side of the pass is closed.
    struct ExitOnLeave
    {
        // A destructor also runs when an exception leaves the function, so a failing layout cannot
        // leave the native pass open.
        ~ExitOnLeave() { GUIUtilityCpp::s_Internal_ExitGUI(); }
    } exit;
    // Layout type 0 skips layout without looking at the event. A value other than 1 or 2 lays out
    // nothing, but the steps after this block still run.
    if (layoutType != 0 && Event::get_current()->get_type() == EventType::Layout)
    {
        if (layoutType == GUIUtilityCpp::kLayoutInScreenLimits)
            GUILayoutUtility::RunLayout();
        else if (layoutType == GUIUtilityCpp::kLayoutFullScreen)
            GUILayoutUtility::RunLayoutFullScreen();
    }
    // A window function selects its window's cache during the pass, so the owner's has to be
    // selected again here.
    GUILayoutUtility::SelectCache(s_OriginalID, false);
    GUIContent::ClearShared();
}

bool GUIUtility::EndGUIFromException(Ref<System::Exception> exception)
{
    // The native side is closed before the exception is examined, so this happens for a real error
    // too. A false result means the exception is not a deliberate exit.
    GUIUtilityCpp::s_Internal_ExitGUI();
    return IsExitPassException(exception);
}

bool GUIUtility::EndContainerGUIFromException(Ref<System::Exception> exception)
{
    // The hook is read once into a local, so the delegate tested is the one invoked, even if the
    // hook replaces the field while it runs. The other hooks below follow the same pattern.
    if (Ref<System::Func<bool(Ref<System::Exception>)>> hook = endContainerGUIFromException)
        return hook->Invoke(exception);
    return false;
}

bool GUIUtility::ProcessEvent(int32_t instanceID, void* nativeEventPtr)
{
    if (Ref<System::Func<bool(int32_t, void*)>> hook = processEvent)
        return hook->Invoke(instanceID, nativeEventPtr);
    return false;
}

void GUIUtility::MarkGUIChanged()
{
    if (Ref<System::Action<>> hook = guiChanged)
        hook->Invoke();
}

void GUIUtility::TakeCapture()
{
    if (Ref<System::Action<>> hook = takeCapture)
        hook->Invoke();
}

void GUIUtility::RemoveCapture()
{
    if (Ref<System::Action<>> hook = releaseCapture)
        hook->Invoke();
}

bool GUIUtility::IsExitPassException(Ref<System::Exception> exception)
{
    const ScriptRuntime::Class* wrapper = ScriptRuntime::ClassOf<System::Reflection::TargetInvocationException>();
    // Reflection may wrap an exception more than once, so the loop peels until it meets another
    // class: a wrapper around a wrapper around an ExitPassException gives true. A wrapper with
    // nothing inside ends the loop and gives false. Null also gives false.
    while (!exception.IsNull() && exception->GetClass() == wrapper && !exception->GetInnerException().IsNull())
        exception = exception->GetInnerException();
    return !exception.IsNull() && exception->GetClass() == ScriptRuntime::ClassOf<ExitPassException>();
}

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus, Rect rect)
{
    // The rectangle is passed by address as a Rectf, so Rect and Rectf must keep the same memory
    // layout.
    return GUIUtilityCpp::s_GetControlID_Injected(hint, static_cast<int32_t>(focus),
                                                  reinterpret_cast<const Rectf*>(&rect));
}

int32_t GUIUtility::GetControlID(FocusType focus, Rect rect)
{
    return GetControlID(0, focus, rect);
}

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus)
{
    // For controls without a rectangle to give: an all-zero one is passed instead.
    return GetControlID(hint, focus, Rect{0.0f, 0.0f, 0.0f, 0.0f});
}

int32_t GUIUtility::get_hotControl()
{
    return GUIUtilityCpp::s_Internal_GetHotControl();
}

void GUIUtility::set_hotControl(int32_t value)
{
    // The text input passes 0 here on mouse release to give the mouse back.
    GUIUtilityCpp::s_Internal_SetHotControl(value);
}

int32_t GUIUtility::get_keyboardControl()
{
    return GUIUtilityCpp::s_Internal_GetKeyboardControl();
}

void GUIUtility::set_keyboardControl(int32_t value)
{
    GUIUtilityCpp::s_Internal_SetKeyboardControl(value);
}

Ref<System::Object> GUIUtility::GetControlState(Ref<System::Type> type, int32_t controlID)
{
    // State is kept per type and id, so callers must ask with the same type each time to get the
    // same object back.
    return ControlStateStore::GetOrCreate(type, controlID);
}

float GUIUtility::get_pixelsPerPoint()
{
    return GUIUtilityCpp::s_get_pixelsPerPoint();
}

int32_t GUIUtility::get_guiDepth()
{
    return GUIUtilityCpp::s_get_guiDepth();
}

void GUIUtility::set_mouseUsed(bool value)
{
    GUIUtilityCpp::s_set_mouseUsed(value);
}

void GUIUtility::set_textFieldInput(bool value)
{
    GUIUtilityCpp::s_set_textFieldInput(value);
}

Ref<System::String> GUIUtility::get_systemCopyBuffer()
{
    return Ref<System::String>(GUIUtilityCpp::s_get_systemCopyBuffer());
}

void GUIUtility::set_systemCopyBuffer(Ref<System::String> value)
{
    GUIUtilityCpp::s_set_systemCopyBuffer(value.Get());
}

Ref<System::String> GUIUtility::get_compositionString()
{
    return Input::get_compositionString();
}

void GUIUtility::set_compositionCursorPos(Vector2 value)
{
    Input::set_compositionCursorPos(value);
}

void GUIUtility::RequireInsideOnGUI()
{
    // The depth is 0 when no pass is open. Entry points call this before touching ids, events or
    // clips, which have meaning only within a pass.
    if (get_guiDepth() < 1)
        ScriptRuntime::RaiseNew<System::ArgumentException>("You can only call GUI functions from inside OnGUI.");
}
} // namespace QuarnEngine
