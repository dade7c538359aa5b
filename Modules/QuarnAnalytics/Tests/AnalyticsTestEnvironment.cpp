// The analytics tests' binaries (the whole one and the thread tests' small one): the object model started,
// the background job queue and the web request manager, whose workers run the dispatcher's uploads.
#include "Modules/QuarnWebRequest/QuarnWebRequest.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Startup/EngineStartup.h"

#include <gtest/gtest.h>

namespace AnalyticsTestEnvironment
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions()));
        // The dispatcher service's uploads run on the web request's workers.
        CreateBackgroundJobQueue();
        QuarnWebRequestManager::Get().Initialise();
    }
    void TearDown() override { DestroyBackgroundJobQueue(); }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

} // namespace
} // namespace AnalyticsTestEnvironment
