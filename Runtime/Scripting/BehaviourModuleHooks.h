#pragma once
// The script behaviour's side of the four callbacks other engine modules drive: OnRenderImage (the camera's
// image-filter chain), OnRenderObject (the render manager), OnGUI (the immediate-mode GUI module) and OnAudioFilterRead
// (the audio module). Each counts as a first call for Start.
//
// The behaviour is reached through ScriptBehaviourHooksHost, which the script behaviour component implements, and the
// modules through the interfaces below, each null until its module exists (a null module makes its hook do nothing).
//
// Threads: main thread.
#include "Runtime/Scripting/IAudio.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

enum class BehaviourModuleCallback : int32_t
{
    OnRenderImage,
    OnRenderObject,
    OnGUI,
    OnAudioFilterRead,
};

// Attributes of an OnRenderImage method that place its filter.
enum class ImageEffectAttribute : int32_t
{
    TransformsToLDR,
    UsesCommandBuffer,
    Opaque,
    AfterScale,
};

class IImageFilterList;

// What the hooks need of a script behaviour.
class ScriptBehaviourHooksHost
{
public:
    virtual ~ScriptBehaviourHooksHost() = default;
    virtual ScriptingObjectPtr GetScriptInstance() const = 0; // null when none
    virtual bool IsStateMachineBehaviour() const = 0;
    virtual void CallStartOnce() = 0;
    // The checked callback method of the behaviour's method table; null when the class lacks it.
    virtual ScriptingMethodPtr GetModuleCallback(BehaviourModuleCallback which) const = 0;
    // Whether the OnRenderImage method carries the attribute (an attribute class the core script
    // classes lack counts as not carried).
    virtual bool ImageEffectHasAttribute(ImageEffectAttribute attribute) const = 0;
    virtual bool IsActiveInHierarchy() const = 0;
    virtual int32_t GetInstanceID() const = 0;
    // The image filters of the camera on the behaviour's game object; null without a camera.
    virtual IImageFilterList* GetCameraImageFilters() const = 0;
};

struct BehaviourModuleState;

// A behaviour's link in the GUI module's list of behaviours with OnGUI: a node of a circular doubly
// linked list, unlinked while its next is null. Unlinking needs no list head, so a behaviour can
// leave the list while the module walks it.
struct GUIBehaviourNode
{
    GUIBehaviourNode() = default;
    GUIBehaviourNode(const GUIBehaviourNode&) = delete;
    GUIBehaviourNode& operator=(const GUIBehaviourNode&) = delete;
    ~GUIBehaviourNode() { Unlink(); }

    bool IsLinked() const { return next != nullptr; }
    void Unlink();
    // Links before the node (at the tail of the list whose head it is), unlinking first.
    void InsertBefore(GUIBehaviourNode& position);

    GUIBehaviourNode* previous = nullptr;
    GUIBehaviourNode* next = nullptr;
    ScriptBehaviourHooksHost* behaviour = nullptr; // null for a list head
    BehaviourModuleState* state = nullptr;
};

// The GUI module's list of behaviour nodes in insertion order. Destroying it unlinks every node.
class GUIBehaviourList
{
public:
    GUIBehaviourList() { m_Head.previous = m_Head.next = &m_Head; }
    ~GUIBehaviourList() { Clear(); }
    GUIBehaviourList(const GUIBehaviourList&) = delete;
    GUIBehaviourList& operator=(const GUIBehaviourList&) = delete;

    bool IsEmpty() const { return m_Head.next == &m_Head; }
    GUIBehaviourNode* First() { return IsEmpty() ? nullptr : m_Head.next; }
    void PushBack(GUIBehaviourNode& node) { node.InsertBefore(m_Head); }
    // Moves every node of other to the end of this list, in order.
    void TakeAll(GUIBehaviourList& other);
    void Clear();
    size_t Count() const;

private:
    GUIBehaviourNode m_Head;
};

// The per-behaviour state these hooks keep (fields of the script behaviour component).
struct BehaviourModuleState
{
    void* guiState = nullptr;    // the GUI module's control-id list of the behaviour, made on the first OnGUI
    void* audioFilter = nullptr; // the audio module's DSP running OnAudioFilterRead
    bool useGUILayout = true;
    int32_t guiDisplayMask = 1;  // bit i: OnGUI runs for display i; set when the behaviour joins the GUI
    GUIBehaviourNode guiNode;
};

using ImageFilterCallback = void (*)(ScriptBehaviourHooksHost& behaviour, ScriptingObjectPtr source,
                                     ScriptingObjectPtr destination);

// stage: 0 before transparent objects (opaque), 1 default, 2 after scaling.
struct ImageFilter
{
    ScriptBehaviourHooksHost* behaviour = nullptr;
    ImageFilterCallback callback = nullptr;
    bool transformsToLDR = false;
    bool usesCommandBuffer = false;
    int32_t stage = 1;
};

class IImageFilterList
{
public:
    virtual ~IImageFilterList() = default;
    virtual void AddImageFilter(const ImageFilter& filter) = 0;
    virtual void RemoveImageFilter(ScriptBehaviourHooksHost* behaviour, ImageFilterCallback callback) = 0;
};

class IGUIModule
{
public:
    virtual ~IGUIModule() = default;
    // A behaviour's control-id list, made on its first OnGUI.
    virtual void* CreateGUIState() = 0;
    virtual void DestroyGUIState(void* state) = 0;
    // Runs the OnGUI method for one pass of the display's current event; whether the pass used the event.
    virtual bool CallOnGUI(int32_t display, void* idList, int32_t layoutFlag, int32_t skinMode, ScriptingMethodPtr method,
                           int32_t instanceID) = 0;
    // Links the node at the tail of the module's behaviour list (unlinking it first).
    virtual void AddGUIBehaviour(GUIBehaviourNode& node) = 0;
    // The script class of GUIStyle; null while no script image defines it.
    virtual ScriptingClassPtr GetGUIStyleClass() = 0;
    // The displays the OnGUI method of the class runs for (bit i: display i); 1 for a null class.
    virtual int32_t GetGUIDisplayMask(ScriptingClassPtr klass) = 0;
};

// Installed by the modules at their start-up; null removes them (the audio module's slot: IAudio.h).
void SetGUIModule(IGUIModule* module);
IGUIModule* GetGUIModule();

// With OnRenderImage and a camera on the game object: adds the behaviour's filter to it.
void RegisterImageEffect(ScriptBehaviourHooksHost& behaviour);
void UnregisterImageEffect(ScriptBehaviourHooksHost& behaviour);
// The filter's callback: Start once, then OnRenderImage(source, destination) with the behaviour as
// the log context. Nothing for a state-machine behaviour or without a script instance.
void RenderImageEffect(ScriptBehaviourHooksHost& behaviour, ScriptingObjectPtr source, ScriptingObjectPtr destination);
// Start once, then OnRenderObject while the game object is active in the hierarchy.
void CallOnRenderObject(ScriptBehaviourHooksHost& behaviour);
// False without a script instance or OnGUI; else Start once, the control-id list made when missing, and
// the GUI module's call for the display (false without a GUI module): whether the event was used.
bool DoGUI(ScriptBehaviourHooksHost& behaviour, BehaviourModuleState& state, int32_t layoutFlag, int32_t skinMode,
           int32_t display);
// The existing filter; with create and none existing, made through the audio module when the class has
// OnAudioFilterRead and the game object is active in the hierarchy (its custom filter). Null without
// an audio module, or while the module makes no script filters.
void* GetAudioFilter(ScriptBehaviourHooksHost& behaviour, BehaviourModuleState& state, bool create);

// The behaviour joins its managers: its image filter is registered, its audio filter runs, and with
// OnGUI it joins the GUI module's list with the display mask the module reports (without a GUI module
// it prints that OnGUI is not called).
void AddBehaviourToModules(ScriptBehaviourHooksHost& behaviour, BehaviourModuleState& state);
// It leaves them: the image filter is removed, the audio filter bypassed and the GUI list left.
void RemoveBehaviourFromModules(ScriptBehaviourHooksHost& behaviour, BehaviourModuleState& state);
// Before destruction: the audio filter and the control-id list are destroyed and the GUI list left.
void DestroyBehaviourModuleState(BehaviourModuleState& state);
