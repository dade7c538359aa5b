#pragma once
// Script classes that wrap one native engine value each: AnimationCurve, Gradient and RectOffset. The
// native value lives in engine memory behind m_Ptr (the first field, offset 16, where the engine
// reads it); the script constructor makes it and the finaliser frees it. Serialization copies whole
// values in and out of the native object. Of the operations on the values, the curve's exist, each
// through its native (the keys cross as Keyframe values, the wrap modes as WrapMode numbers).
#include "ScriptAPI/Core/Keyframe.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

class Gradient;
struct RectOffset;
template <class T> class AnimationCurveTpl;

namespace QuarnEngine
{
class AnimationCurve final : public System::Object
{
    SCRIPT_CLASS(AnimationCurve, System::Object)

public:
    // An empty curve (made without the binding table, so serialization makes curves before it exists).
    void Ctor();
    // A curve of these keys sorted by time; a null array gives an empty curve.
    void Ctor(ScriptRuntime::Ref<System::Array<Keyframe>> keys);
    ~AnimationCurve() override;
    SCRIPT_HIDDEN AnimationCurveTpl<float>* GetNative() const { return static_cast<AnimationCurveTpl<float>*>(m_Ptr); }

    float Evaluate(float time);
    // A fresh array on every call.
    ScriptRuntime::Ref<System::Array<Keyframe>> get_keys();
    ScriptRuntime::Ref<System::Array<Keyframe>> GetKeys();
    void set_keys(ScriptRuntime::Ref<System::Array<Keyframe>> keys);
    void SetKeys(ScriptRuntime::Ref<System::Array<Keyframe>> keys);
    // The new key's index, or -1 (nothing changed) when a key has the same time.
    int32_t AddKey(Keyframe key);
    // A copy; raises IndexOutOfRangeException "GetKey" outside 0..length - 1.
    Keyframe get_Item(int32_t index);
    Keyframe GetKey(int32_t index);
    int32_t get_length();
    // 1 and 3 read back as 8: the engine clamps for both and keeps no difference.
    WrapMode get_preWrapMode();
    void set_preWrapMode(WrapMode value);
    WrapMode get_postWrapMode();
    void set_postWrapMode(WrapMode value);
    static ScriptRuntime::Ref<AnimationCurve> Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static ScriptRuntime::Ref<AnimationCurve> EaseInOut(float timeStart, float valueStart, float timeEnd,
                                                        float valueEnd);
    // Same keys and wrap modes (another class, or null, is never equal, without asking the native); the
    // hash is the native pointer's, so equal curves need not share one.
    bool Equals(System::Object* other) override;
    bool Equals(AnimationCurve* other);
    int32_t GetHashCode() override;

private:
    void* m_Ptr = nullptr;
};

class Gradient final : public System::Object
{
    SCRIPT_CLASS(Gradient, System::Object)

public:
    void Ctor();
    ~Gradient() override;
    SCRIPT_HIDDEN ::Gradient* GetNative() const { return static_cast<::Gradient*>(m_Ptr); }

private:
    void* m_Ptr = nullptr;
};

// Owns its native value, or borrows one inside a source object (a GUI style's border, margin,
// padding or overflow) and keeps that source alive; only an owning offset frees its value.
class RectOffset final : public System::Object
{
    SCRIPT_CLASS(RectOffset, System::Object)

public:
    void Ctor();
    void Ctor(ScriptRuntime::Ref<System::Object> source, void* borrowed);
    ~RectOffset() override;
    SCRIPT_HIDDEN ::RectOffset* GetNative() const { return static_cast<::RectOffset*>(m_Ptr); }

    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    // left + right, top + bottom.
    int32_t get_horizontal();
    int32_t get_vertical();

private:
    void* m_Ptr = nullptr;
    ScriptRuntime::Ref<System::Object> m_SourceStyle;
    // Kept apart from m_SourceStyle: a collected cycle clears that reference before this finaliser runs.
    bool m_Borrowed = false;
};
} // namespace QuarnEngine
