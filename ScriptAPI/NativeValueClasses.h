#pragma once
// Script classes that wrap one native engine value each: AnimationCurve, Gradient and RectOffset. The
// native value lives in engine memory behind m_Ptr (the first field, offset 16, where the engine
// reads it); the script constructor makes it and the finaliser frees it. Serialization copies whole
// values in and out of the native object. The operations on the values come with the script-API
// issues that need them.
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
    void Ctor();
    ~AnimationCurve() override;
    SCRIPT_HIDDEN AnimationCurveTpl<float>* GetNative() const { return static_cast<AnimationCurveTpl<float>*>(m_Ptr); }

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

class RectOffset final : public System::Object
{
    SCRIPT_CLASS(RectOffset, System::Object)

public:
    void Ctor();
    ~RectOffset() override;
    SCRIPT_HIDDEN ::RectOffset* GetNative() const { return static_cast<::RectOffset*>(m_Ptr); }

private:
    void* m_Ptr = nullptr;
};
} // namespace QuarnEngine
