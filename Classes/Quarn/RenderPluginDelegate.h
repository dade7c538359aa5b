#pragma once
// Native render plug-ins follow the main display's surface through the controller's one render
// delegate: told once the graphics device is up (with the main display's surface record), around every
// rebuild of that surface (before it, the delegate may change the settings), once each frame has been
// resolved, and of the application's life. Every operation is optional: a delegate says which ones it
// implements, and only those are called (the life-cycle ones through LifeCycleListener::Answers).
// RenderPluginArrayDelegate forwards each call to a list of delegates, in order.
//
// Threads: main thread.
#include "Classes/PluginBase/LifeCycleListener.h"
#include "Classes/UI/QuarnView.h"

#include <cstdint>
#include <vector>

struct QuarnDisplaySurfaceBase;

// The render operations a delegate may implement.
enum class RenderPluginOperation : int32_t
{
    MainDisplayInited,
    OnBeforeMainDisplaySurfaceRecreate,
    OnAfterMainDisplaySurfaceRecreate,
    OnFrameResolved,
};

class RenderPluginDelegate : public LifeCycleListener
{
public:
    RenderPluginDelegate() = default;
    ~RenderPluginDelegate() override;
    RenderPluginDelegate(const RenderPluginDelegate&) = delete;
    RenderPluginDelegate& operator=(const RenderPluginDelegate&) = delete;

    // The base implements MainDisplayInited only; a plug-in's delegate answers for its overrides.
    virtual bool Implements(RenderPluginOperation operation) const;
    // Keeps the surface and registers the delegate for the life-cycle operations it answers.
    virtual void MainDisplayInited(QuarnDisplaySurfaceBase* surface);
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    virtual void OnFrameResolved() {}

    bool Answers(ListenerOperation) const override { return false; }
    void OnNotification(ListenerOperation, const Notification&) override {}

    QuarnDisplaySurfaceBase* MainDisplaySurface() const { return m_MainDisplaySurface; }

private:
    QuarnDisplaySurfaceBase* m_MainDisplaySurface = nullptr;
    bool m_Registered = false;
};

class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    // Implements every operation: each is forwarded to the elements that implement it.
    bool Implements(RenderPluginOperation) const override { return true; }
    void MainDisplayInited(QuarnDisplaySurfaceBase* surface) override;
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnFrameResolved() override;
    // Observes the six life-cycle notifications; the elements hear them through the array only.
    bool Answers(ListenerOperation operation) const override;
    void OnNotification(ListenerOperation operation, const Notification& notification) override;

    // The elements are not owned and must not change while a call is forwarded.
    const std::vector<RenderPluginDelegate*>& GetDelegateArray() const { return m_DelegateArray; }
    void SetDelegateArray(std::vector<RenderPluginDelegate*> delegates);

private:
    template <class Call> void Forward(RenderPluginOperation operation, Call&& call);

    std::vector<RenderPluginDelegate*> m_DelegateArray;
    bool m_Forwarding = false;
};

// Calls the operation on the delegate when there is one and it implements it.
void SendMainDisplayInited(RenderPluginDelegate* delegate, QuarnDisplaySurfaceBase* surface);
void SendBeforeMainDisplaySurfaceRecreate(RenderPluginDelegate* delegate, RenderingSurfaceParams* params);
void SendAfterMainDisplaySurfaceRecreate(RenderPluginDelegate* delegate);
void SendFrameResolved(RenderPluginDelegate* delegate);
