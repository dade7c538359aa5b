#pragma once
// The seam behind which the Flurry service's native plug-in sits: open and close a session, post
// events (optionally timed) and errors. No implementation that reaches the service exists in this
// build; NullFlurryImplementation is the placeholder that does nothing. Main thread.
#include "Libraries/Tracking/Tracker/ITrackerBackend.h"

namespace Ostrevan::Tracker::Flurry
{
class IFlurryImplementation
{
    SCRIPT_INTERFACE(IFlurryImplementation)

public:
    virtual void OpenSession(Ref<System::String> apiKey, bool sessionOption) = 0;
    virtual void CloseSession() = 0;
    // The parameters may be null.
    virtual void PostEvent(Ref<System::String> eventName, Ref<ParameterMap> parameters, bool timed) = 0;
    virtual void FinishTimedEvent(Ref<System::String> eventName) = 0;
    virtual void PostError(Ref<System::String> errorId, Ref<System::String> message) = 0;
};

class NullFlurryImplementation final : public System::Object, public IFlurryImplementation
{
    SCRIPT_CLASS(NullFlurryImplementation, System::Object)

public:
    void OpenSession(Ref<System::String>, bool) override {}
    // Raises NotImplementedException: a placeholder has no session to close.
    void CloseSession() override;
    void PostEvent(Ref<System::String>, Ref<ParameterMap>, bool) override {}
    void FinishTimedEvent(Ref<System::String>) override {}
    void PostError(Ref<System::String>, Ref<System::String>) override {}
};
} // namespace Ostrevan::Tracker::Flurry
