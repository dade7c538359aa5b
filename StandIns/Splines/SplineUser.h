#pragma once
// The base of components that work along a spline: it holds the spline computer they follow, set by
// whoever places them (null while none is set). Main thread.
#include "StandIns/Splines/SplineComputer.h"

namespace Splines
{
class SplineUser : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SplineUser, QuarnEngine::MonoBehaviour)

public:
    ScriptRuntime::Ref<SplineComputer> get_spline() const { return m_Spline; }
    void set_spline(ScriptRuntime::Ref<SplineComputer> value) { m_Spline = value; }

private:
    ScriptRuntime::Ref<SplineComputer> m_Spline;
};
} // namespace Splines
