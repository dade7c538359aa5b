/*
 * Passes the controller's render calls and the application's notifications on to plug-in
 * delegates. The Send functions call a delegate only for an operation it says it implements, and
 * accept null for no delegate. The first MainDisplayInited registers the delegate as a life-cycle
 * listener and the destructor takes it out again. The array version runs its elements in list
 * order, with m_Forwarding set for the length of the loop so that its asserts can catch a nested
 * call or a changed list.
 */
#include "Classes/Quarn/RenderPluginDelegate.h"

#include "Runtime/Logging/ErrorMacros.h"

#include <utility>

RenderPluginDelegate::~RenderPluginDelegate()
{
    // The registered callbacks hold this object's bare address, so they have to go before the
    // object does.
    if (m_Registered)
        UnregisterListener(this);
}

bool RenderPluginDelegate::Implements(RenderPluginOperation operation) const
{
    return operation == RenderPluginOperation::MainDisplayInited;
}

void RenderPluginDelegate::MainDisplayInited(QuarnDisplaySurfaceBase* surface)
{
    // Stored ahead of the test below, so a restart replaces the surface even though registration
    // is skipped.
    m_MainDisplaySurface = surface;
    // A second call (the device restarted) keeps the one registration.
    if (m_Registered)
        return;
    RegisterLifeCycleListener(this);
    m_Registered = true;
}

template <class Call> void RenderPluginArrayDelegate::Forward(RenderPluginOperation operation, Call&& call)
{
    QUARN_ASSERT(!m_Forwarding && "the delegate array changed or was called again while a call was forwarded");
    m_Forwarding = true;
    // The loop walks the member vector itself, so a callback that replaced the list would
    // invalidate its iterators. Null elements are allowed and skipped.
    for (RenderPluginDelegate* element : m_DelegateArray)
        if (element != nullptr && element->Implements(operation))
            call(*element);
    m_Forwarding = false;
}

void RenderPluginArrayDelegate::MainDisplayInited(QuarnDisplaySurfaceBase* surface)
{
    // Runs before Forward, so the array already has its surface and registration when the first
    // element is called.
    RenderPluginDelegate::MainDisplayInited(surface);
    Forward(RenderPluginOperation::MainDisplayInited,
            [surface](RenderPluginDelegate& element) { element.MainDisplayInited(surface); });
}

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    Forward(RenderPluginOperation::OnBeforeMainDisplaySurfaceRecreate,
            [params](RenderPluginDelegate& element) { element.OnBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate()
{
    Forward(RenderPluginOperation::OnAfterMainDisplaySurfaceRecreate,
            [](RenderPluginDelegate& element) { element.OnAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::OnFrameResolved()
{
    Forward(RenderPluginOperation::OnFrameResolved, [](RenderPluginDelegate& element) { element.OnFrameResolved(); });
}

bool RenderPluginArrayDelegate::Answers(ListenerOperation operation) const
{
    // The life-cycle operations come first in the enumeration: with six of them, 5 is answered and
    // 6 is not.
    return static_cast<int32_t>(operation) < kLifeCycleOperationCount;
}

void RenderPluginArrayDelegate::OnNotification(ListenerOperation operation, const Notification& notification)
{
    QUARN_ASSERT(!m_Forwarding && "the delegate array changed or was called again while a call was forwarded");
    m_Forwarding = true;
    // Filters by Answers where Forward filters by Implements, but shares its flag, so neither loop
    // may start inside the other.
    for (RenderPluginDelegate* element : m_DelegateArray)
        if (element != nullptr && element->Answers(operation))
            element->OnNotification(operation, notification);
    m_Forwarding = false;
}

void RenderPluginArrayDelegate::SetDelegateArray(std::vector<RenderPluginDelegate*> delegates)
{
    QUARN_ASSERT(!m_Forwarding && "the delegate array changed while a call was forwarded");
    // Elements set after the display came up are not sent MainDisplayInited from here.
    m_DelegateArray = std::move(delegates);
}

void SendMainDisplayInited(RenderPluginDelegate* delegate, QuarnDisplaySurfaceBase* surface)
{
    if (delegate != nullptr && delegate->Implements(RenderPluginOperation::MainDisplayInited))
        delegate->MainDisplayInited(surface);
}

void SendBeforeMainDisplaySurfaceRecreate(RenderPluginDelegate* delegate, RenderingSurfaceParams* params)
{
    if (delegate != nullptr && delegate->Implements(RenderPluginOperation::OnBeforeMainDisplaySurfaceRecreate))
        delegate->OnBeforeMainDisplaySurfaceRecreate(params);
}

void SendAfterMainDisplaySurfaceRecreate(RenderPluginDelegate* delegate)
{
    if (delegate != nullptr && delegate->Implements(RenderPluginOperation::OnAfterMainDisplaySurfaceRecreate))
        delegate->OnAfterMainDisplaySurfaceRecreate();
}

void SendFrameResolved(RenderPluginDelegate* delegate)
{
    if (delegate != nullptr && delegate->Implements(RenderPluginOperation::OnFrameResolved))
        delegate->OnFrameResolved();
}
