#pragma once
// FieldOrderAttribute: the place of a serialized field within its inspector group and one display option
// (flag 0 or 1) of the editor's custom drawer. The running game never reads it. Any thread.
#include "ScriptAPI/Core/PropertyAttributes.h"

#include <cstdint>

namespace Brenvik
{
class FieldOrderAttribute final : public QuarnEngine::PropertyAttribute
{
    SCRIPT_CLASS(FieldOrderAttribute, QuarnEngine::PropertyAttribute)

public:
    void Ctor(int32_t fieldPosition, int32_t fieldFlag)
    {
        PropertyAttribute::Ctor();
        position = fieldPosition;
        flag = fieldFlag;
    }

    int32_t position = 0;
    int32_t flag = 0;
};
} // namespace Brenvik
