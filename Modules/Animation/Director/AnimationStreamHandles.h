#pragma once
// What code outside the clips holds of an animator's animation: stream handles, each naming a
// transform or a property of the animated hierarchy and resolved to an index in the animator's
// values whenever its binding context is rebuilt; scene transforms kept for fast access; and scene
// properties of components outside the hierarchy with their last read value. The stream handles
// contribute a hidden clip to the animator's clips so that every handled property is bound. No
// script operation adds handles: the collection starts empty, native code fills it, and every
// operation runs over what it holds. Main thread only, between the animator's jobs.
#include "Modules/Animation/Assets/AnimationClipBindings.h"
#include "Modules/Animation/Bindings/AvatarBindings.h"
#include "Runtime/BaseClasses/Transform/TransformAccess.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimationClip;
class Object;
class Transform;
struct AnimationBindingContext;

namespace kinetra
{
struct Skeleton;
}

// The custom type of a handle that needs no transform lookup.
inline constexpr uint8_t kStreamHandleWithoutLookup = 40;

// How a stream handle's value is held among the animator's values.
enum class StreamHandleBindType : int32_t
{
    kFloat = 5,
    kFloatDiscrete = 6,
    kFloatEnum = 7,
    kReference = 9,
    kFloatBool = 10,
    kInteger = 11,
};

struct StreamHandleRecord
{
    GenericBinding binding;
    core::string path;     // for messages
    core::string property; // for messages
    int32_t bindType = static_cast<int32_t>(StreamHandleBindType::kFloat);
    int32_t valueIndex = -1;
    int32_t skeletonIndex = -1;
};

struct SceneTransformRecord
{
    Transform* transform = nullptr; // null once destroyed
    TransformAccess access;
};

struct ScenePropertyRecord
{
    GenericBinding binding;
    BoundValue bound;
    float lastValue = 0.0f;
};

class AnimationStreamHandles
{
public:
    AnimationStreamHandles();
    ~AnimationStreamHandles();
    AnimationStreamHandles(const AnimationStreamHandles&) = delete;
    AnimationStreamHandles& operator=(const AnimationStreamHandles&) = delete;

    // Each handle's value and skeleton index against the rebuilt context; failures warn and leave -1.
    void Resolve(const AnimationBindingContext& context);

    // Scene transforms' access refreshed; scene properties bound by the binder from root (none
    // without a binder).
    void BindScene(const IAnimationPropertyBinder* binder, Transform* root);
    void RefreshSceneTransforms();
    void ReadSceneProperties();
    // The hidden clip of the stream handles, rebuilt when marked; null without handles.
    AnimationClip* GetHandleClip();
    // True when a transform handle that needs a lookup finds no node in the skeleton (or there is none).
    bool NeedsRebind(const kinetra::Skeleton* skeleton) const;
    // A destroyed target leaves the scene records that held it.
    void ForgetTarget(const Object& target);

    // Native additions: no script operation adds handles.
    void AddStreamHandle(const StreamHandleRecord& handle);
    void AddSceneTransform(Transform& transform);
    void AddSceneProperty(const GenericBinding& binding);

    const dynamic_array<StreamHandleRecord>& GetStreamHandles() const { return m_StreamHandles; }
    const dynamic_array<SceneTransformRecord>& GetSceneTransforms() const { return m_SceneTransforms; }
    const dynamic_array<ScenePropertyRecord>& GetSceneProperties() const { return m_SceneProperties; }

private:
    void RebuildHandleClip();

    dynamic_array<StreamHandleRecord> m_StreamHandles;
    dynamic_array<SceneTransformRecord> m_SceneTransforms;
    dynamic_array<ScenePropertyRecord> m_SceneProperties;
    AnimationClip* m_HandleClip = nullptr;
    bool m_HandleClipDirty = false;
};
