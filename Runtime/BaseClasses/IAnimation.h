#pragma once
// The animation module as the rest of the engine sees it: renderers map their bones to an animator's
// skeleton and fence its skin-matrix jobs, animatable classes register their custom bindings, and
// the playable core makes property evaluators for clips, all without linking the module. The module
// publishes its interface when it starts and null when it shuts down; every caller checks for null.
// Main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/NonCopyable.h"

#include <cstdint>

class Animator;
class IAnimationBinding;
class Object;
struct JobFence;
struct TypeRecord;

// Writes a clip's animated properties onto a script object; made and destroyed through IAnimation.
// One evaluator is evaluated on one thread at a time (its curves keep evaluation caches).
class IAnimatedPropertyEvaluator
{
public:
    virtual ~IAnimatedPropertyEvaluator();
    // data: the script object's storage (null writes nothing); time in seconds.
    virtual void Evaluate(void* data, float time) = 0;
};

class IAnimation : public NonCopyable
{
public:
    // Maps bone name hashes (CRC-32 of the names) to nodes of the animator's avatar skeleton, in order,
    // stopping at the first missing one (written -1, logged once). False for an animator that keeps
    // its transform hierarchy (indices untouched), without an avatar skeleton, or for a missing bone.
    virtual bool GetSkeletonBoneIndices(Animator& animator, const uint32_t* boneHashes, int32_t count,
                                        int16_t* indices) = 0;
    // Under its fixed custom binding number; the registering class owns the binding.
    virtual void RegisterAnimationBinding(const TypeRecord* type, int32_t customBinding, IAnimationBinding* binding) = 0;
    // The fence the renderer stores for the skin-matrix job it schedules on the animator's skeleton.
    virtual JobFence& GetSkinMatricesFence(Animator& animator) = 0;
    // Null unless the object is an animation clip; otherwise an evaluator of the clip's float curves
    // that bind to fields of the target script object (possibly none).
    virtual IAnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object* object, ScriptingObjectPtr target) = 0;
    // Destroys and frees it (nothing for null) and sets the pointer to null.
    virtual void DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator*& evaluator) = 0;
    virtual ~IAnimation();
};

// Null while the module is absent or shut down.
IAnimation* GetKinetraAnimationModule();
void SetKinetraAnimationModule(IAnimation* module);
