#include "Libraries/Diagnostics/NativeBridge/BridgeRecords.h"

#include "Libraries/Diagnostics/NativeBridge/BridgeJson.h"
#include "StandIns/ScriptRuntime/Boxing.h"

#include <array>
#include <cstddef>

namespace OstrevanDiagnostics
{
using DataObject = BridgeRecord::DataObject;
using ValueList = System::Collections::Generic::List<System::Object>;
using TextList = System::Collections::Generic::List<System::String>;
using ScriptRuntime::ManagedException;

namespace
{
// The fields' keys; several records share one.
enum class RecordKey : std::size_t
{
    KeyA,
    KeyB,
    KeyC,
    KeyD,
    KeyE,
    KeyF,
    KeyG,
    KeyH,
    KeyI,
    KeyJ,
    KeyK,
    KeyL,
    KeyM,
    KeyN,
    KeyO,
    KeyP,
    KeyQ,
    KeyR,
    KeyS,
    KeyT,
    KeyU,
    KeyV,
    Count
};

constexpr std::array<const char*, static_cast<std::size_t>(RecordKey::Count)> kKeyTexts = {
    "first", // KeyA
    "second", // KeyB
    "head", // KeyC
    "entries", // KeyD
    "names", // KeyE
    "tail", // KeyF
    "pair", // KeyG
    "items", // KeyH
    "flag", // KeyI
    "item", // KeyJ
    "name", // KeyK
    "value", // KeyL
    "text1", // KeyM
    "text2", // KeyN
    "text3", // KeyO
    "text4", // KeyP
    "text5", // KeyQ
    "text6", // KeyR
    "number1", // KeyS
    "number2", // KeyT
    "enabled", // KeyU
    "values", // KeyV
};

const Ref<System::String>& KeyText(RecordKey key)
{
    static const std::array<Ref<System::String>, kKeyTexts.size()> s_Texts = []
    {
        std::array<Ref<System::String>, kKeyTexts.size()> made;
        for (std::size_t i = 0; i < kKeyTexts.size(); ++i)
            made[i] = System::String::FromUtf8(kKeyTexts[i]);
        return made;
    }();
    return s_Texts[static_cast<std::size_t>(key)];
}

constexpr const char* kToDictionaryFailed = "The bridge record could not be turned into a data object.";
constexpr const char* kToJsonFailed = "The bridge record could not be written as JSON.";
constexpr const char* kFromDictionaryFailed = "The bridge record could not be read from its data object.";
constexpr const char* kFromJsonFailed = "The bridge record could not be read from its JSON text.";

// Runs the conversion; an application error leaves it as a BridgeException with message over it.
template <class Conversion> auto Wrapped(const char* message, Conversion conversion) -> decltype(conversion())
{
    try
    {
        return conversion();
    }
    catch (const ManagedException& e)
    {
        if (!e.Is<System::ApplicationException>())
            throw;
        ScriptRuntime::Raise(ScriptRuntime::New<BridgeException>(System::String::FromUtf8(message), e.GetRef()));
    }
}

// Each field as its data object's entry.
class FieldWriter
{
public:
    void Field(RecordKey key, const Ref<System::String>& text) { Put(key, text); }
    void Field(RecordKey key, int64_t number) { Put(key, ScriptRuntime::Box(number)); }
    void Field(RecordKey key, bool flag) { Put(key, ScriptRuntime::Box(flag)); }
    void Field(RecordKey key, const Ref<TextList>& texts) { Put(key, texts); }
    template <class R> void Field(RecordKey key, const Ref<R>& record)
    {
        Put(key, record.IsNull() ? Ref<DataObject>() : record->ToDictionary());
    }
    template <class R> void Field(RecordKey key, const Ref<System::Collections::Generic::List<R>>& records)
    {
        Put(key, records.IsNull() ? Ref<ValueList>() : BridgeRecord::ToDictionaryList(records));
    }
    template <class R> void Field(RecordKey key, const Ref<System::Collections::Generic::Dictionary<System::String, R>>& records)
    {
        Put(key, records.IsNull() ? Ref<DataObject>() : BridgeRecord::ToDictionaryMap(records));
    }

    Ref<DataObject> data = ScriptRuntime::New<DataObject>();

private:
    template <class T> void Put(RecordKey key, const Ref<T>& value) { data->Add(KeyText(key), Ref<System::Object>(value)); }
};

// Each field from its entry, where the data object holds one.
class FieldReader
{
public:
    explicit FieldReader(const Ref<DataObject>& data) : m_Data(data) {}

    void Field(RecordKey key, Ref<System::String>& text)
    {
        if (Take(key))
            text = ScriptRuntime::Cast<System::String>(m_Value);
    }
    void Field(RecordKey key, int64_t& number)
    {
        if (Take(key))
            number = ScriptRuntime::Unbox<int64_t>(m_Value.Get());
    }
    void Field(RecordKey key, bool& flag)
    {
        if (Take(key))
            flag = ScriptRuntime::Unbox<bool>(m_Value.Get());
    }
    void Field(RecordKey key, Ref<TextList>& texts)
    {
        if (!Take(key))
            return;
        const Ref<ValueList> values = ScriptRuntime::Cast<ValueList>(m_Value);
        if (values.IsNull())
            ScriptRuntime::ThrowArgumentNull("source");
        texts = ScriptRuntime::New<TextList>();
        for (const Ref<System::Object>& value : *values)
            texts->Add(ScriptRuntime::Cast<System::String>(value));
    }
    template <class R> void Field(RecordKey key, Ref<R>& record)
    {
        if (Take(key))
            record = R::FromDictionary(ScriptRuntime::As<DataObject>(m_Value));
    }
    template <class R> void Field(RecordKey key, Ref<System::Collections::Generic::List<R>>& records)
    {
        if (Take(key))
            records = R::FromList(ScriptRuntime::As<ValueList>(m_Value));
    }
    template <class R> void Field(RecordKey key, Ref<System::Collections::Generic::Dictionary<System::String, R>>& records)
    {
        if (Take(key))
            records = R::FromDictionaryMap(ScriptRuntime::As<DataObject>(m_Value));
    }

private:
    bool Take(RecordKey key) { return m_Data->TryGetValue(KeyText(key), ScriptRuntime::Out(m_Value)); }

    const Ref<DataObject>& m_Data;
    Ref<System::Object> m_Value;
};

template <class R> Ref<DataObject> WriteRecord(R& record)
{
    return Wrapped(kToDictionaryFailed,
                   [&]
                   {
                       FieldWriter writer;
                       record.VisitFields(writer);
                       return writer.data;
                   });
}

template <class R> Ref<R> ReadRecord(const Ref<DataObject>& data)
{
    return Wrapped(kFromDictionaryFailed,
                   [&]
                   {
                       if (data.IsNull())
                           return Ref<R>();
                       Ref<R> record = ScriptRuntime::New<R>();
                       FieldReader reader(data);
                       record->VisitFields(reader);
                       return record;
                   });
}

template <class R> Ref<R> ReadRecordJson(const Ref<System::String>& text)
{
    return Wrapped(kFromJsonFailed,
                   [&]
                   {
                       const Ref<DataObject> data = ScriptRuntime::As<DataObject>(BridgeJson::Read(text));
                       BridgeRecord::ThrowIfError(data);
                       return R::FromDictionary(data);
                   });
}

template <class R> Ref<System::Collections::Generic::Dictionary<System::String, R>> ReadRecordMap(const Ref<DataObject>& data)
{
    if (data.IsNull())
        ScriptRuntime::ThrowNullReference();
    auto records = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, R>>();
    for (const auto& entry : *data)
        records->Add(entry.get_Key(), R::FromDictionary(ScriptRuntime::As<DataObject>(entry.get_Value())));
    return records;
}

template <class R> Ref<System::Collections::Generic::List<R>> ReadRecordList(const Ref<ValueList>& list)
{
    if (list.IsNull())
        ScriptRuntime::ThrowNullReference();
    auto records = ScriptRuntime::New<System::Collections::Generic::List<R>>();
    for (const Ref<System::Object>& element : *list)
        records->Add(R::FromDictionary(ScriptRuntime::As<DataObject>(element)));
    return records;
}

template <class Record, class Handler> void Deliver(const Ref<Handler>& action, const Ref<DataObject>& data)
{
    const Ref<Record> record = Record::FromDictionary(data);
    if (action.IsNull())
        ScriptRuntime::ThrowNullReference();
    action->Invoke(record.Get());
}
} // namespace

template <class Fields> void TextPair::VisitFields(Fields& fields)
{
    fields.Field(RecordKey::KeyA, first);
    fields.Field(RecordKey::KeyB, second);
}

template <class Fields> void EntryRecord::VisitFields(Fields& fields)
{
    fields.Field(RecordKey::KeyM, text1);
    fields.Field(RecordKey::KeyN, text2);
    fields.Field(RecordKey::KeyO, text3);
    fields.Field(RecordKey::KeyP, text4);
    fields.Field(RecordKey::KeyQ, text5);
    fields.Field(RecordKey::KeyR, text6);
}

template <class Fields> void ItemRecord::VisitFields(Fields& fields)
{
    fields.Field(RecordKey::KeyK, first);
    fields.Field(RecordKey::KeyS, number1);
    fields.Field(RecordKey::KeyT, number2);
    fields.Field(RecordKey::KeyM, text1);
    fields.Field(RecordKey::KeyN, text2);
}

template <class Fields> void EntryMapEvent::VisitFields(Fields& fields)
{
    fields.Field(RecordKey::KeyC, head);
    fields.Field(RecordKey::KeyD, entries);
    fields.Field(RecordKey::KeyE, names);
    fields.Field(RecordKey::KeyF, tail);
}

template <class Fields> void ItemListEvent::VisitFields(Fields& fields)
{
    fields.Field(RecordKey::KeyC, head);
    fields.Field(RecordKey::KeyG, pair);
    fields.Field(RecordKey::KeyH, items);
    fields.Field(RecordKey::KeyF, tail);
    fields.Field(RecordKey::KeyI, flag);
}

template <class Fields> void PairEvent::VisitFields(Fields& fields)
{
    fields.Field(RecordKey::KeyC, head);
    fields.Field(RecordKey::KeyG, pair);
    fields.Field(RecordKey::KeyF, tail);
}

template <class Fields> void PairItemEvent::VisitFields(Fields& fields)
{
    fields.Field(RecordKey::KeyC, head);
    fields.Field(RecordKey::KeyG, pair);
    fields.Field(RecordKey::KeyJ, item);
    fields.Field(RecordKey::KeyF, tail);
}

template <class Fields> void PairRequest::VisitFields(Fields& fields)
{
    fields.Field(RecordKey::KeyK, first);
    fields.Field(RecordKey::KeyL, second);
}

template <class Fields> void BridgeReply::VisitFields(Fields& fields)
{
    fields.Field(RecordKey::KeyC, head);
}

template <class Fields> void FlagRequest::VisitFields(Fields& fields)
{
    fields.Field(RecordKey::KeyU, flag);
}

template <class Fields> void TextRequest::VisitFields(Fields& fields)
{
    fields.Field(RecordKey::KeyM, text1);
}

template <class Fields> void TextListRequest::VisitFields(Fields& fields)
{
    fields.Field(RecordKey::KeyV, values);
}

template <class Fields> void TextRecord::VisitFields(Fields& fields)
{
    fields.Field(RecordKey::KeyM, text1);
}

#define BRIDGE_RECORD_DEFINITIONS(Record)                                                                             \
    Ref<DataObject> Record::ToDictionary() { return WriteRecord(*this); }                                             \
    Ref<System::String> Record::ToJson()                                                                              \
    {                                                                                                                 \
        return Wrapped(kToJsonFailed, [&] { return BridgeJson::Write(ToDictionary()); });                             \
    }                                                                                                                 \
    Ref<Record> Record::FromDictionary(Ref<DataObject> data) { return ReadRecord<Record>(data); }                     \
    Ref<Record> Record::FromJson(Ref<System::String> text) { return ReadRecordJson<Record>(text); }                   \
    Ref<System::Collections::Generic::Dictionary<System::String, Record>> Record::FromDictionaryMap(Ref<DataObject> data) \
    {                                                                                                                 \
        return ReadRecordMap<Record>(data);                                                                           \
    }                                                                                                                 \
    Ref<System::Collections::Generic::List<Record>> Record::FromList(Ref<ValueList> list)                              \
    {                                                                                                                 \
        return ReadRecordList<Record>(list);                                                                          \
    }

BRIDGE_RECORD_DEFINITIONS(TextPair)
BRIDGE_RECORD_DEFINITIONS(EntryRecord)
BRIDGE_RECORD_DEFINITIONS(ItemRecord)
BRIDGE_RECORD_DEFINITIONS(EntryMapEvent)
BRIDGE_RECORD_DEFINITIONS(ItemListEvent)
BRIDGE_RECORD_DEFINITIONS(PairEvent)
BRIDGE_RECORD_DEFINITIONS(PairItemEvent)
BRIDGE_RECORD_DEFINITIONS(PairRequest)
BRIDGE_RECORD_DEFINITIONS(BridgeReply)
BRIDGE_RECORD_DEFINITIONS(FlagRequest)
BRIDGE_RECORD_DEFINITIONS(TextRequest)
BRIDGE_RECORD_DEFINITIONS(TextListRequest)
BRIDGE_RECORD_DEFINITIONS(TextRecord)

#undef BRIDGE_RECORD_DEFINITIONS

void EntryMapEventListener::Ctor(Ref<EntryMapEventHandler> handler) { action = handler; }
void EntryMapEventListener::OnResult(Ref<DataObject> data) { Deliver<EntryMapEvent>(action, data); }
void ItemListEventListener::Ctor(Ref<ItemListEventHandler> handler) { action = handler; }
void ItemListEventListener::OnResult(Ref<DataObject> data) { Deliver<ItemListEvent>(action, data); }
void PairEventListener::Ctor(Ref<PairEventHandler> handler) { action = handler; }
void PairEventListener::OnResult(Ref<DataObject> data) { Deliver<PairEvent>(action, data); }
void PairItemEventListener::Ctor(Ref<PairItemEventHandler> handler) { action = handler; }
void PairItemEventListener::OnResult(Ref<DataObject> data) { Deliver<PairItemEvent>(action, data); }
} // namespace OstrevanDiagnostics
