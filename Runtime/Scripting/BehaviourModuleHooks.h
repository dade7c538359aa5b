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

// The per-behaviour state these hooks keep (fields of the script behaviour component).
struct BehaviourModuleState
{
    void* guiState = nullptr;    // the GUI module's state, made on the first OnGUI
    void* audioFilter = nullptr; // the audio module's DSP running OnAudioFilterRead
    bool useGUILayout = true;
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
    virtual void* CreateGUIState() = 0;
    virtual void DestroyGUIState(void* state) = 0;
    // Runs the OnGUI method for one pass; its result is DoGUI's.
    virtual bool CallGUI(int32_t pass, void* guiState, int32_t layoutMode, int32_t skinMode, ScriptingMethodPtr method,
                         int32_t instanceID) = 0;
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
// False without a script instance or OnGUI; else Start once, the GUI state made when missing, and
// the GUI module's call (false without a GUI module).
bool DoGUI(ScriptBehaviourHooksHost& behaviour, BehaviourModuleState& state, int32_t layoutMode, int32_t skinMode,
           int32_t pass);
// The existing filter; with create and none existing, made through the audio module when the class has
// OnAudioFilterRead and the game object is active in the hierarchy (its custom filter). Null without
// an audio module, or while the module makes no script filters.
void* GetAudioFilter(ScriptBehaviourHooksHost& behaviour, BehaviourModuleState& state, bool create);

// The behaviour joins its managers: its image filter is registered and its audio filter runs.
void AddBehaviourToModules(ScriptBehaviourHooksHost& behaviour, BehaviourModuleState& state);
// It leaves them: the image filter is removed and the audio filter bypassed.
void RemoveBehaviourFromModules(ScriptBehaviourHooksHost& behaviour, BehaviourModuleState& state);
// Before destruction: the audio filter and the GUI state are destroyed.
void DestroyBehaviourModuleState(BehaviourModuleState& state);
