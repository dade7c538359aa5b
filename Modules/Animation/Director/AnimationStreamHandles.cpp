#include "Modules/Animation/Director/AnimationStreamHandles.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Bindings/ClipConstantBuild.h"
#include "Modules/Animation/Director/AnimationPassRecords.h"
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Runtime/BaseClasses/AnimationBinding.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"

namespace AnimationStreamHandlesCpp
{
// The hidden clip is never saved nor shown.
constexpr uint32_t kHandleClipHideFlags = 61;
// Bound value kinds up to this one are transform values.
constexpr int32_t kLastTransformValueKind = 4;
constexpr float kCurveEnd = 1.0f;

bool IsTransformHandle(const StreamHandleRecord& handle)
{
    return handle.binding.typeID == Transform::GetTypeStatic()->classID;
}

bool HoldsFloats(int32_t bindType)
{
    switch (static_cast<StreamHandleBindType>(bindType))
    {
    case StreamHandleBindType::kFloat:
    case StreamHandleBindType::kFloatDiscrete:
    case StreamHandleBindType::kFloatEnum:
    case StreamHandleBindType::kFloatBool:
        return true;
    default:
        return false;
    }
}

// The transform binding's slot in its value group (positions; rotations with euler rotations;
// scales), as the value constant lays the groups out; -1 when the set does not animate it.
int32_t TransformValueIndex(const AnimationSetBindings& set, uint32_t path, TransformBindingKind kind)
{
    const auto group = [](uint32_t attribute)
    {
        const auto k = static_cast<TransformBindingKind>(attribute);
        return k == TransformBindingKind::kEulerRotation ? TransformBindingKind::kRotation : k;
    };
    int32_t slot = 0;
    for (uint32_t i = 0; i < set.m_TransformBindingCount; ++i)
    {
        const TransformBindingKey& key = set.m_TransformBindings[i];
        if (group(key.attribute) != group(static_cast<uint32_t>(kind)))
            continue;
        if (key.path == path)
            return slot;
        ++slot;
    }
    return -1;
}

int32_t FindGenericBinding(const GenericBinding* bindings, uint32_t count, const GenericBinding& handle)
{
    for (uint32_t i = 0; i < count; ++i)
        if (bindings[i].path == handle.path && bindings[i].attribute == handle.attribute &&
            bindings[i].script == handle.script)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t PropertyValueIndex(const AnimationSetBindings* set, const StreamHandleRecord& handle)
{
    if (set == nullptr)
        return -1;
    if (HoldsFloats(handle.bindType))
        return FindGenericBinding(set->m_FloatBindings, set->m_FloatBindingCount, handle.binding);
    if (handle.bindType == static_cast<int32_t>(StreamHandleBindType::kReference))
        return FindGenericBinding(set->m_ReferenceBindings, set->m_ReferenceBindingCount, handle.binding);
    if (handle.bindType == static_cast<int32_t>(StreamHandleBindType::kInteger))
        return FindGenericBinding(set->m_IntBindings, set->m_IntBindingCount, handle.binding);
    return -1;
}

bool HasSkeleton(const kinetra::AvatarConstant* avatar)
{
    return avatar != nullptr && avatar->m_AvatarSkeleton.Get() != nullptr;
}

// The skeleton node of the handle's path; false (with a warning) when it cannot be looked up.
bool FindHandleNode(const AnimationBindingContext& context, StreamHandleRecord& handle)
{
    if (handle.binding.customType == kStreamHandleWithoutLookup)
        return true;
    if (!HasSkeleton(context.avatar))
    {
        QUARN_WARN_RETURN_IF(IsTransformHandle(handle) || handle.binding.path != 0, false,
                             Format("Could not resolve '%s' because the avatar is invalid. Please assign a valid "
                                    "Avatar or create one with AvatarBuilder.",
                                    handle.path.c_str())
                                 .c_str());
        return true;
    }
    handle.skeletonIndex = kinetra::FindSkeletonNode(*context.avatar->m_AvatarSkeleton.Get(), handle.binding.path);
    QUARN_WARN_RETURN_IF(handle.skeletonIndex < 0, false,
                         Format("Could not resolve '%s' because it is not a child Transform in the Animator hierarchy.",
                                handle.path.c_str())
                             .c_str());
    return true;
}

void ResolveTransformHandle(const AnimationBindingContext& context, StreamHandleRecord& handle)
{
    const auto kind = static_cast<TransformBindingKind>(handle.binding.attribute);
    QUARN_WARN_RETURN_VOID_IF(kind != TransformBindingKind::kPosition && kind != TransformBindingKind::kRotation &&
                                  kind != TransformBindingKind::kScale && kind != TransformBindingKind::kEulerRotation,
                              Format("Could not resolve '%s' for property %s", handle.path.c_str(),
                                     handle.property.c_str())
                                  .c_str());
    if (context.setBindings == nullptr)
        return;
    const uint32_t path = handle.skeletonIndex >= 0
                              ? context.avatar->m_AvatarSkeleton.Get()->m_ID[static_cast<uint32_t>(handle.skeletonIndex)]
                              : handle.binding.path;
    handle.valueIndex = TransformValueIndex(*context.setBindings, path, kind);
}
} // namespace AnimationStreamHandlesCpp

using namespace AnimationStreamHandlesCpp;

AnimationStreamHandles::AnimationStreamHandles()
    : m_StreamHandles(kMemAnimation), m_SceneTransforms(kMemAnimation), m_SceneProperties(kMemAnimation)
{
}

AnimationStreamHandles::~AnimationStreamHandles()
{
    if (m_HandleClip != nullptr)
        DestroySingleObject(m_HandleClip);
    m_HandleClip = nullptr;
}

void AnimationStreamHandles::Resolve(const AnimationBindingContext& context)
{
    for (StreamHandleRecord& handle : m_StreamHandles)
    {
        handle.valueIndex = -1;
        handle.skeletonIndex = -1;
        if (!FindHandleNode(context, handle))
            continue;
        if (IsTransformHandle(handle))
            ResolveTransformHandle(context, handle);
        else
            handle.valueIndex = PropertyValueIndex(context.setBindings, handle);
    }
}

void AnimationStreamHandles::BindScene(const IAnimationPropertyBinder* binder, Transform* root)
{
    RefreshSceneTransforms();
    for (ScenePropertyRecord& property : m_SceneProperties)
    {
        property.bound = BoundValue();
        if (binder != nullptr && root != nullptr)
            binder->BindFloatProperty(property.binding, *root, property.bound);
    }
}

void AnimationStreamHandles::RefreshSceneTransforms()
{
    for (SceneTransformRecord& record : m_SceneTransforms)
        if (record.transform != nullptr)
            record.access = record.transform->GetTransformAccess();
}

void AnimationStreamHandles::ReadSceneProperties()
{
    for (ScenePropertyRecord& property : m_SceneProperties)
    {
        const BoundValue& bound = property.bound;
        if (bound.kind <= kLastTransformValueKind || !bound.IsBoundProperty())
            continue;
        property.lastValue = property.binding.isPPtrCurve != 0
                                 ? static_cast<float>(bound.binding->GetReferenceValue(*bound.target, bound.boundIndex))
                                 : bound.binding->GetFloatValue(*bound.target, bound.boundIndex);
    }
}

AnimationClip* AnimationStreamHandles::GetHandleClip()
{
    if (!m_StreamHandles.empty() && m_HandleClipDirty)
    {
        if (m_HandleClip == nullptr)
        {
            m_HandleClip = Object::Produce<AnimationClip>();
            m_HandleClip->SetHideFlags(kHandleClipHideFlags);
        }
        RebuildHandleClip();
        EnsureClipBuilt(*m_HandleClip);
        m_HandleClipDirty = false;
    }
    return m_HandleClip;
}

void AnimationStreamHandles::RebuildHandleClip()
{
    m_HandleClip->ClearCurves();
    for (const StreamHandleRecord& handle : m_StreamHandles)
    {
        const char* path = handle.path.c_str();
        if (IsTransformHandle(handle))
        {
            const auto kind = static_cast<TransformBindingKind>(handle.binding.attribute);
            if (kind == TransformBindingKind::kRotation)
            {
                AnimationCurveTpl<Quaternionf> curve(kMemAnimation);
                curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
                curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(kCurveEnd, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
                m_HandleClip->AddRotationCurve(curve, path);
            }
            else if (kind == TransformBindingKind::kPosition || kind == TransformBindingKind::kScale)
            {
                AnimationCurveTpl<Vector3f> curve(kMemAnimation);
                curve.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(0.0f, 0.0f, 0.0f)));
                curve.m_Curve.push_back(KeyframeTpl<Vector3f>(kCurveEnd, Vector3f(0.0f, 0.0f, 0.0f)));
                if (kind == TransformBindingKind::kPosition)
                    m_HandleClip->AddPositionCurve(curve, path);
                else
                    m_HandleClip->AddScaleCurve(curve, path);
            }
            continue;
        }
        const TypeRecord* type = GetTypeManager().FindTypeByClassID(handle.binding.typeID);
        const PPtr<MonoScript> script(handle.binding.script.GetInstanceID());
        if (handle.bindType == static_cast<int32_t>(StreamHandleBindType::kReference))
        {
            dynamic_array<PPtrKeyframe> keys(kMemAnimation);
            keys.push_back(PPtrKeyframe{0.0f, PPtr<Object>()});
            keys.push_back(PPtrKeyframe{kCurveEnd, PPtr<Object>()});
            m_HandleClip->AddPPtrCurve(keys, path, type, handle.property.c_str(), script);
        }
        else if (HoldsFloats(handle.bindType) || handle.bindType == static_cast<int32_t>(StreamHandleBindType::kInteger))
        {
            AnimationCurveTpl<float> curve(kMemAnimation);
            curve.m_Curve.push_back(KeyframeTpl<float>(0.0f, 0.0f));
            curve.m_Curve.push_back(KeyframeTpl<float>(kCurveEnd, 0.0f));
            m_HandleClip->AddFloatCurve(curve, path, type, handle.property.c_str(), script);
        }
    }
    m_HandleClip->ClipWasModified(true);
}

bool AnimationStreamHandles::NeedsRebind(const kinetra::Skeleton* skeleton) const
{
    for (const StreamHandleRecord& handle : m_StreamHandles)
    {
        if (!IsTransformHandle(handle) || handle.binding.customType == kStreamHandleWithoutLookup)
            continue;
        if (skeleton == nullptr || kinetra::FindSkeletonNode(*skeleton, handle.binding.path) < 0)
            return true;
    }
    return false;
}

void AnimationStreamHandles::ForgetTarget(const Object& target)
{
    for (SceneTransformRecord& record : m_SceneTransforms)
        if (record.transform == &target)
            record = SceneTransformRecord();
    for (ScenePropertyRecord& property : m_SceneProperties)
        if (property.bound.target == &target)
            property.bound = BoundValue();
}

void AnimationStreamHandles::AddStreamHandle(const StreamHandleRecord& handle)
{
    m_StreamHandles.push_back(handle);
    m_HandleClipDirty = true;
}

void AnimationStreamHandles::AddSceneTransform(Transform& transform)
{
    SceneTransformRecord& record = m_SceneTransforms.emplace_back();
    record.transform = &transform;
    record.access = transform.GetTransformAccess();
}

void AnimationStreamHandles::AddSceneProperty(const GenericBinding& binding)
{
    ScenePropertyRecord& property = m_SceneProperties.emplace_back();
    property.binding = binding;
}
