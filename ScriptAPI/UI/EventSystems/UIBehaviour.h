#pragma once
// The base of the canvas UI's components: the engine's lifecycle, transform and canvas messages as
// hooks a component overrides (each does nothing here; an override calls the base), and two queries
// every component asks: whether it is active (enabled, on an object active in the hierarchy) and whether
// its engine object is gone while script code still holds it. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace QuarnEngine::UI
{
class UIBehaviour : public MonoBehaviour
{
    SCRIPT_CLASS(UIBehaviour, MonoBehaviour)

public:
    virtual bool IsActive();
    virtual bool IsDestroyed();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnBeforeTransformParentChanged() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnDidApplyAnimationProperties() {}
    virtual void OnCanvasGroupChanged() {}
    virtual void OnCanvasHierarchyChanged() {}
};
} // namespace QuarnEngine::UI
