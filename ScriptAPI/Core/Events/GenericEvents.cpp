/*
 * Holds the part of class definition that does not depend on template arguments, so the templates
 * pass in only names, sizes, offsets and factories. A class is defined first and its fields are
 * added to it afterwards.
 */
#include "ScriptAPI/Core/Events/GenericEvents.h"

#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"

namespace QuarnEngine::Events::Detail
{
ScriptRuntime::Class* DefineGenericClass(const char* name, ScriptRuntime::Class* parent,
                                         std::initializer_list<ScriptRuntime::Class*> arguments, int32_t instanceSize,
                                         ScriptRuntime::ObjectFactory factory)
{
    ScriptRuntime::Class* cls = ScriptRuntime::Detail::CreateRuntimeClass(
        parent->GetImage(), "QuarnEngine.Events", name, ScriptRuntime::ClassKind::Reference, parent);
    // Arguments are added in declaration order, which is what tells apart two instances that share
    // a name such as "QuarnEvent`2".
    for (ScriptRuntime::Class* argument : arguments)
        cls->AddGenericArgument(argument);
    cls->SetInstanceSize(instanceSize);
    cls->SetAttributeFlags(ScriptRuntime::kTypePublic | ScriptRuntime::kTypeSerializable);
    cls->SetFactory(factory);
    return cls;
}

void AddGenericField(ScriptRuntime::Class* cls, const char* name, ScriptRuntime::TypeResolver type, int32_t offset,
                     bool traced)
{
    ScriptRuntime::Detail::CreateField(cls, name, type, offset, ScriptRuntime::kFieldPrivate, nullptr);
    // AddField sets traced only for Ref members; a stored int or float adds no traced offset.
    if (traced)
        cls->AddTracedOffset(static_cast<uint32_t>(offset));
}
} // namespace QuarnEngine::Events::Detail
