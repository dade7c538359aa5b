/*
 * Moves component state into level records and makes reduced copies of those records for hashing.
 * CaptureMembers reads the members through reflection and appends them to a record the caller
 * supplies. CloneForHash copies the document and lets CloneObject recurse through the node tree,
 * dropping the fields whose flag AppendMember took from the member's marker. That flag is what
 * links the two halves.
 */
#include "Game/LevelData/LevelObjectCapture.h"

#include "Game/LevelData/FieldValueStream.h"
#include "Game/LevelData/SaveableMembers.h"

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;
using System::Collections::Generic::List;

namespace LevelObjectCaptureCpp
{
// Appends without looking for an existing field of the same id, so capturing twice into one record
// would store each member twice.
void AppendMember(const Ref<ComponentMessage>& data, const Ref<SaveableMemberAttribute>& marker,
                  const Ref<System::Object>& value)
{
    Ref<FieldValueStream> stream = ScriptRuntime::New<FieldValueStream>();
    FieldValueStream::WriteValue(value);
    Ref<ComponentFieldMessage> member = ScriptRuntime::New<ComponentFieldMessage>();
    member->Id = marker->id;
    member->Data = stream->get_Bytes();
    member->Flag = marker->excludeFromHash;
    data->Fields->Add(member);
}
} // namespace LevelObjectCaptureCpp

// Fills only the record's field list; the component name that CloneObject copies has to be set by
// the caller.
void LevelObjectCapture::CaptureMembers(Ref<QuarnEngine::Component> component, Ref<ComponentMessage> data)
{
    Ref<System::Object> target(component.Get());
    // The runtime type is asked for, so saved members of the component's actual class are found
    // although the parameter is the base type.
    Ref<System::Type> type = target->GetType();
    Ref<List<FieldAttributePair>> fields = SaveableMembers::GetFields(type);
    for (int32_t i = 0; i < fields->Count(); ++i)
        LevelObjectCaptureCpp::AppendMember(data, (*fields)[i]->attribute, (*fields)[i]->field->GetValue(target));
    // Properties are read by running their getters, with an empty argument list, so any side
    // effect of a getter happens during capture.
    Ref<List<PropertyAttributePair>> properties = SaveableMembers::GetProperties(type);
    for (int32_t i = 0; i < properties->Count(); ++i)
        LevelObjectCaptureCpp::AppendMember(data, (*properties)[i]->attribute,
                                            (*properties)[i]->getter->Invoke(target, System::Array<System::Object>::New(0)));
}

Ref<LevelDocumentMessage> LevelObjectCapture::CloneForHash(Ref<LevelDocumentMessage> data)
{
    Ref<LevelDocumentMessage> copy = ScriptRuntime::New<LevelDocumentMessage>();
    // Fixed to false so that two documents differing only in this flag hash alike.
    copy->Flag = false;
    copy->Text = data->Text;
    copy->FirstValue = data->FirstValue;
    copy->SecondValue = data->SecondValue;
    for (int32_t i = 0; i < data->Nodes->Count(); ++i)
        copy->Nodes->Add(CloneObject((*data->Nodes)[i]));
    return copy;
}

// Recursion ends at nodes without children. A node is kept even when all its components are
// dropped, so its name, path and placement still count towards the hash.
Ref<SceneNodeMessage> LevelObjectCapture::CloneObject(Ref<SceneNodeMessage> node)
{
    Ref<SceneNodeMessage> copy = ScriptRuntime::New<SceneNodeMessage>();
    copy->Path = node->Path;
    copy->Name = node->Name;
    copy->Position = node->Position;
    copy->Rotation = node->Rotation;
    copy->Scale = node->Scale;
    for (int32_t i = 0; i < node->Components->Count(); ++i)
    {
        Ref<ComponentMessage> component = (*node->Components)[i];
        Ref<ComponentMessage> kept = ScriptRuntime::New<ComponentMessage>();
        kept->Name = component->Name;
        for (int32_t j = 0; j < component->Fields->Count(); ++j)
            if (!(*component->Fields)[j]->Flag)
                kept->Fields->Add((*component->Fields)[j]);
        // Of a component with flags true and false one field stays; one with only true flags is
        // dropped, as is one that had no fields to begin with.
        if (kept->Fields->Count() > 0)
            copy->Components->Add(kept);
    }
    for (int32_t i = 0; i < node->Children->Count(); ++i)
        copy->Children->Add(CloneObject((*node->Children)[i]));
    return copy;
}
} // namespace Brenvik
