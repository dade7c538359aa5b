#pragma once
// On a track class: a playable asset type the track's clips may hold (derived types too). A track's
// first such type with a scriptable playable asset is what its default clips are made of.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Timeline
{
class SCRIPT_ATTR(AttributeUsage(4, true, true)) ClipTypeAttribute final : public System::Attribute
{
    SCRIPT_CLASS(ClipTypeAttribute, System::Attribute)

public:
    void Ctor(ScriptRuntime::Ref<System::Type> clipClass) { Ctor(clipClass, true); }
    void Ctor(ScriptRuntime::Ref<System::Type> clipClass, bool allowAutoCreate)
    {
        System::Attribute::Ctor();
        inspectedType = clipClass;
        this->allowAutoCreate = allowAutoCreate;
    }

    ScriptRuntime::Ref<System::Type> inspectedType;
    // Kept for the authoring tools; nothing here reads it.
    bool allowAutoCreate = true;
};
} // namespace QuarnEngine::Timeline
