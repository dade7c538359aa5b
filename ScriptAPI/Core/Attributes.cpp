/*
 * Stores the arguments of the component, method and field attributes in their fields. Each
 * constructor runs its base constructor once, directly or through a shorter overload, before it
 * writes its own fields.
 */
#include "ScriptAPI/Core/Attributes.h"

#include <utility>

namespace QuarnEngine
{
void RequireComponent::Ctor(ScriptRuntime::Ref<System::Type> requiredComponent)
{
    System::Attribute::Ctor();
    m_Type0 = std::move(requiredComponent);
}

void RequireComponent::Ctor(ScriptRuntime::Ref<System::Type> requiredComponent,
                            ScriptRuntime::Ref<System::Type> requiredComponent2)
{
    // The shorter overload runs the base constructor and sets the first type, so neither is
    // repeated here. Slots beyond the types given are left untouched.
    Ctor(std::move(requiredComponent));
    m_Type1 = std::move(requiredComponent2);
}

void RequireComponent::Ctor(ScriptRuntime::Ref<System::Type> requiredComponent,
                            ScriptRuntime::Ref<System::Type> requiredComponent2,
                            ScriptRuntime::Ref<System::Type> requiredComponent3)
{
    Ctor(std::move(requiredComponent), std::move(requiredComponent2));
    m_Type2 = std::move(requiredComponent3);
}

void DefaultExecutionOrder::Ctor(int32_t order)
{
    System::Attribute::Ctor();
    m_Order = order;
}

void RuntimeInitializeOnLoadMethodAttribute::Ctor()
{
    System::Attribute::Ctor();
    m_LoadType = 0;
}

void RuntimeInitializeOnLoadMethodAttribute::Ctor(int32_t loadType)
{
    System::Attribute::Ctor();
    m_LoadType = loadType;
}

void TooltipAttribute::Ctor(ScriptRuntime::Ref<System::String> text)
{
    PropertyAttribute::Ctor();
    tooltip = std::move(text);
}

void TextAreaAttribute::Ctor()
{
    PropertyAttribute::Ctor();
    // Equal bounds make a box of fixed height; without these two lines both fields would keep
    // their initial 0.
    minLines = 3;
    maxLines = 3;
}

void TextAreaAttribute::Ctor(int32_t minimum, int32_t maximum)
{
    PropertyAttribute::Ctor();
    minLines = minimum;
    maxLines = maximum;
}
} // namespace QuarnEngine
