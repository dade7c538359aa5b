#pragma once
// Script classes of the path follower tests: a listener that records the calls that reached it.
#include "Libraries/Plugins/Geometry/PathFollower.h"

#include <string>

namespace PluginsTests
{
// Registers the classes below ("PluginsTests.dll"; Generated/FollowerTestScripts.cpp).
void RegisterFollowerTestScripts();
// RegisterFollowerTestScripts, once in the test program: the follower and the mouse ray suites both need
// the classes, and a second registration reports every class as registered twice.
inline void RegisterFollowerTestScriptsOnce()
{
    static const bool s_Registered = (RegisterFollowerTestScripts(), true);
    (void)s_Registered;
}

class RecordingFollowerListener final : public System::Object, public OstrevanPlugins::IPathFollowerListener
{
    SCRIPT_CLASS(RecordingFollowerListener, System::Object)

public:
    void OnPathStarted() override { calls += "started "; }
    void OnPathFinished() override { calls += "finished "; }

    SCRIPT_HIDDEN std::string calls;
};
} // namespace PluginsTests
