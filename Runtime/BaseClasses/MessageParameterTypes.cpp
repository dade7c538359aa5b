#include "Runtime/BaseClasses/MessageParameterTypes.h"

#include "Runtime/BaseClasses/TypeManager.h"

namespace MessageParameterTypesCpp
{
constexpr const char* kNames[kMessageParameterTypeCount] = {
    "int",       "bool",          "float",       "MonoObject",                "Collision",                "Vector3f",
    "RootMotionData", "Collision2D", "AudioMixerLiveUpdateFloat", "AudioMixerLiveUpdateBool", "Polygon2D", "void"};

TypeRecord s_Records[kMessageParameterTypeCount];

int32_t IndexOf(MessageParameterTypeID id)
{
    return static_cast<int32_t>(id) - static_cast<int32_t>(MessageParameterTypeID::Int);
}
} // namespace MessageParameterTypesCpp

const TypeRecord* GetMessageParameterType(MessageParameterTypeID id)
{
    const int32_t index = MessageParameterTypesCpp::IndexOf(id);
    if (index < 0 || index >= kMessageParameterTypeCount)
        return nullptr;
    return &MessageParameterTypesCpp::s_Records[index];
}

void RegisterMessageParameterTypes(TypeManager& manager)
{
    for (int32_t i = 0; i < kMessageParameterTypeCount; ++i)
    {
        manager.RegisterMessageParameterType(static_cast<int32_t>(MessageParameterTypeID::Int) + i,
                                             &MessageParameterTypesCpp::s_Records[i],
                                             MessageParameterTypesCpp::kNames[i], "");
    }
}

void RegisterBuiltinTypes()
{
    RegisterMessageParameterTypes(GetTypeManager());
}
