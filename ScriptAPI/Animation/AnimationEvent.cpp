/*
 * Sets an event's text, number and option fields after the base constructor, leaving its other
 * fields untouched.
 */
#include "ScriptAPI/Animation/AnimationEvent.h"

namespace QuarnEngine
{
void AnimationEvent::Ctor()
{
    System::Object::Ctor();
    m_Time = 0;
    m_FunctionName = System::String::FromUtf8("");
    m_StringParameter = System::String::FromUtf8("");
    m_FloatParameter = 0;
    m_IntParameter = 0;
    m_MessageOptions = 0;
}
} // namespace QuarnEngine
