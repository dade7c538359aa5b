#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include "StandIns/ScriptRuntime/Tests/SampleBehaviour.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

namespace ScriptRuntimeTests
{
void RegisterTestClasses()
{
    using namespace ScriptRuntime;
    Image* image = RegisterImage("RuntimeTests.dll");
    DefineClass<Node>(image, "Tests", "Node")
        .Field("next", &Node::m_Next)
        .Field("any", &Node::m_Any)
        .Field("id", &Node::m_Id)
        .Constructor<&Node::Ctor>();
    DefineClass<Holder>(image, "Tests", "Holder").Field("visible", &Holder::m_Visible);
}

void EnsureRuntime()
{
    static const bool s_Started = []
    {
        ScriptRuntime::Initialize();
        Sample::RegisterSampleScripts();
        RegisterTestClasses();
        return true;
    }();
    (void)s_Started;
}
} // namespace ScriptRuntimeTests
