#pragma once
// The bridge's data records: plain classes of read-write fields that convert to and from data objects
// (dictionaries from text to value) and JSON texts, each field under its own key. Reading a data object
// takes only the keys it holds and leaves the others at their defaults; a value of the wrong kind raises
// InvalidCastException for a text, integer or flag, NullReferenceException for a missing integer, flag
// or collection of records, and makes a nested record null. ToDictionary, ToJson, FromDictionary and
// FromJson raise an application error as a BridgeException over it, with one message per operation;
// other errors pass unchanged. The listener adapters hand an event's data, read as its record, to a
// handler and ignore signals and errors. Any thread that may touch the record.
#include "Libraries/Diagnostics/NativeBridge/BridgeException.h"
#include "Libraries/Diagnostics/NativeBridge/IBridgeListener.h"
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

// The six conversions every record offers (BridgeRecords.cpp defines them).
#define BRIDGE_RECORD_OPERATIONS(Record)                                                                              \
    ScriptRuntime::Ref<DataObject> ToDictionary() override;                                                          \
    ScriptRuntime::Ref<System::String> ToJson();                                                                     \
    static ScriptRuntime::Ref<Record> FromDictionary(ScriptRuntime::Ref<DataObject> data);                           \
    static ScriptRuntime::Ref<Record> FromJson(ScriptRuntime::Ref<System::String> text);                             \
    static ScriptRuntime::Ref<System::Collections::Generic::Dictionary<System::String, Record>> FromDictionaryMap(   \
        ScriptRuntime::Ref<DataObject> data);                                                                        \
    static ScriptRuntime::Ref<System::Collections::Generic::List<Record>> FromList(                                  \
        ScriptRuntime::Ref<System::Collections::Generic::List<System::Object>> list);

// One field's read and write accessors.
#define BRIDGE_RECORD_FIELD(Property, field, ...)                                                                     \
    __VA_ARGS__ get_##Property() const { return field; }                                                             \
    void set_##Property(__VA_ARGS__ value) { field = value; }

namespace OstrevanDiagnostics
{
using ScriptRuntime::Ref;

class TextPair;
class EntryRecord;
class ItemRecord;
class EntryMapEvent;
class ItemListEvent;
class PairEvent;
class PairItemEvent;
class PairRequest;
class BridgeReply;
class FlagRequest;
class TextRequest;
class TextListRequest;
class TextRecord;

// Two texts; part of three events.
class TextPair final : public BridgeRecord
{
    SCRIPT_CLASS(TextPair, BridgeRecord)

public:
    BRIDGE_RECORD_OPERATIONS(TextPair)
    BRIDGE_RECORD_FIELD(First, first, Ref<System::String>)
    BRIDGE_RECORD_FIELD(Second, second, Ref<System::String>)
    // The first text once more, under the name the pair's users look it up by.
    Ref<System::String> get_Key() const { return first; }

    template <class Fields> SCRIPT_HIDDEN void VisitFields(Fields& fields);

    Ref<System::String> first;
    Ref<System::String> second;
};

// Six texts: a value of EntryMapEvent's entries.
class EntryRecord final : public BridgeRecord
{
    SCRIPT_CLASS(EntryRecord, BridgeRecord)

public:
    BRIDGE_RECORD_OPERATIONS(EntryRecord)
    BRIDGE_RECORD_FIELD(Text1, text1, Ref<System::String>)
    BRIDGE_RECORD_FIELD(Text2, text2, Ref<System::String>)
    BRIDGE_RECORD_FIELD(Text3, text3, Ref<System::String>)
    BRIDGE_RECORD_FIELD(Text4, text4, Ref<System::String>)
    BRIDGE_RECORD_FIELD(Text5, text5, Ref<System::String>)
    BRIDGE_RECORD_FIELD(Text6, text6, Ref<System::String>)

    template <class Fields> SCRIPT_HIDDEN void VisitFields(Fields& fields);

    Ref<System::String> text1;
    Ref<System::String> text2;
    Ref<System::String> text3;
    Ref<System::String> text4;
    Ref<System::String> text5;
    Ref<System::String> text6;
};

// An element of ItemListEvent's items; part of PairItemEvent.
class ItemRecord final : public BridgeRecord
{
    SCRIPT_CLASS(ItemRecord, BridgeRecord)

public:
    BRIDGE_RECORD_OPERATIONS(ItemRecord)
    BRIDGE_RECORD_FIELD(First, first, Ref<System::String>)
    BRIDGE_RECORD_FIELD(Number1, number1, int64_t)
    BRIDGE_RECORD_FIELD(Number2, number2, int64_t)
    BRIDGE_RECORD_FIELD(Text1, text1, Ref<System::String>)
    BRIDGE_RECORD_FIELD(Text2, text2, Ref<System::String>)

    template <class Fields> SCRIPT_HIDDEN void VisitFields(Fields& fields);

    Ref<System::String> first;
    int64_t number1 = 0;
    int64_t number2 = 0;
    Ref<System::String> text1;
    Ref<System::String> text2;
};

// The data of the entry map event.
class EntryMapEvent final : public BridgeRecord
{
    SCRIPT_CLASS(EntryMapEvent, BridgeRecord)

public:
    BRIDGE_RECORD_OPERATIONS(EntryMapEvent)
    BRIDGE_RECORD_FIELD(Head, head, Ref<System::String>)
    BRIDGE_RECORD_FIELD(Entries, entries, Ref<System::Collections::Generic::Dictionary<System::String, EntryRecord>>)
    BRIDGE_RECORD_FIELD(Names, names, Ref<System::Collections::Generic::List<System::String>>)
    BRIDGE_RECORD_FIELD(Tail, tail, Ref<System::String>)

    template <class Fields> SCRIPT_HIDDEN void VisitFields(Fields& fields);

    Ref<System::String> head;
    Ref<System::Collections::Generic::Dictionary<System::String, EntryRecord>> entries;
    Ref<System::Collections::Generic::List<System::String>> names;
    Ref<System::String> tail;
};

// The data of the item list event.
class ItemListEvent final : public BridgeRecord
{
    SCRIPT_CLASS(ItemListEvent, BridgeRecord)

public:
    BRIDGE_RECORD_OPERATIONS(ItemListEvent)
    BRIDGE_RECORD_FIELD(Head, head, Ref<System::String>)
    BRIDGE_RECORD_FIELD(Pair, pair, Ref<TextPair>)
    BRIDGE_RECORD_FIELD(Items, items, Ref<System::Collections::Generic::List<ItemRecord>>)
    BRIDGE_RECORD_FIELD(Tail, tail, Ref<System::String>)
    BRIDGE_RECORD_FIELD(Flag, flag, bool)

    template <class Fields> SCRIPT_HIDDEN void VisitFields(Fields& fields);

    Ref<System::String> head;
    Ref<TextPair> pair;
    Ref<System::Collections::Generic::List<ItemRecord>> items;
    Ref<System::String> tail;
    bool flag = false;
};

// The data of the pair event.
class PairEvent final : public BridgeRecord
{
    SCRIPT_CLASS(PairEvent, BridgeRecord)

public:
    BRIDGE_RECORD_OPERATIONS(PairEvent)
    BRIDGE_RECORD_FIELD(Head, head, Ref<System::String>)
    BRIDGE_RECORD_FIELD(Pair, pair, Ref<TextPair>)
    BRIDGE_RECORD_FIELD(Tail, tail, Ref<System::String>)

    template <class Fields> SCRIPT_HIDDEN void VisitFields(Fields& fields);

    Ref<System::String> head;
    Ref<TextPair> pair;
    Ref<System::String> tail;
};

// The data of the pair item event.
class PairItemEvent final : public BridgeRecord
{
    SCRIPT_CLASS(PairItemEvent, BridgeRecord)

public:
    BRIDGE_RECORD_OPERATIONS(PairItemEvent)
    BRIDGE_RECORD_FIELD(Head, head, Ref<System::String>)
    BRIDGE_RECORD_FIELD(Pair, pair, Ref<TextPair>)
    BRIDGE_RECORD_FIELD(Item, item, Ref<ItemRecord>)
    BRIDGE_RECORD_FIELD(Tail, tail, Ref<System::String>)

    template <class Fields> SCRIPT_HIDDEN void VisitFields(Fields& fields);

    Ref<System::String> head;
    Ref<TextPair> pair;
    Ref<ItemRecord> item;
    Ref<System::String> tail;
};

// The argument of the request whose reply is only checked for an error.
class PairRequest final : public BridgeRecord
{
    SCRIPT_CLASS(PairRequest, BridgeRecord)

public:
    BRIDGE_RECORD_OPERATIONS(PairRequest)
    BRIDGE_RECORD_FIELD(First, first, Ref<System::String>)
    BRIDGE_RECORD_FIELD(Second, second, Ref<System::String>)

    template <class Fields> SCRIPT_HIDDEN void VisitFields(Fields& fields);

    Ref<System::String> first;
    Ref<System::String> second;
};

// The reply of the other four requests.
class BridgeReply final : public BridgeRecord
{
    SCRIPT_CLASS(BridgeReply, BridgeRecord)

public:
    BRIDGE_RECORD_OPERATIONS(BridgeReply)
    BRIDGE_RECORD_FIELD(Head, head, Ref<System::String>)

    template <class Fields> SCRIPT_HIDDEN void VisitFields(Fields& fields);

    Ref<System::String> head;
};

// The argument of the flag request.
class FlagRequest final : public BridgeRecord
{
    SCRIPT_CLASS(FlagRequest, BridgeRecord)

public:
    BRIDGE_RECORD_OPERATIONS(FlagRequest)
    BRIDGE_RECORD_FIELD(Flag, flag, bool)

    template <class Fields> SCRIPT_HIDDEN void VisitFields(Fields& fields);

    bool flag = false;
};

// The argument of the text request.
class TextRequest final : public BridgeRecord
{
    SCRIPT_CLASS(TextRequest, BridgeRecord)

public:
    BRIDGE_RECORD_OPERATIONS(TextRequest)
    BRIDGE_RECORD_FIELD(Text1, text1, Ref<System::String>)

    template <class Fields> SCRIPT_HIDDEN void VisitFields(Fields& fields);

    Ref<System::String> text1;
};

// The argument of the text list request.
class TextListRequest final : public BridgeRecord
{
    SCRIPT_CLASS(TextListRequest, BridgeRecord)

public:
    BRIDGE_RECORD_OPERATIONS(TextListRequest)
    BRIDGE_RECORD_FIELD(Values, values, Ref<System::Collections::Generic::List<System::String>>)

    template <class Fields> SCRIPT_HIDDEN void VisitFields(Fields& fields);

    Ref<System::Collections::Generic::List<System::String>> values;
};

// One text.
class TextRecord final : public BridgeRecord
{
    SCRIPT_CLASS(TextRecord, BridgeRecord)

public:
    BRIDGE_RECORD_OPERATIONS(TextRecord)
    BRIDGE_RECORD_FIELD(Text1, text1, Ref<System::String>)

    template <class Fields> SCRIPT_HIDDEN void VisitFields(Fields& fields);

    Ref<System::String> text1;
};

// The handlers of the four events, each taking the event's record.
using EntryMapEventHandler = System::Action<EntryMapEvent*>;
using ItemListEventHandler = System::Action<ItemListEvent*>;
using PairEventHandler = System::Action<PairEvent*>;
using PairItemEventHandler = System::Action<PairItemEvent*>;

// Hands each EntryMapEvent to action; a null action raises NullReferenceException once the record is read.
class EntryMapEventListener final : public System::Object, public IBridgeListener
{
    SCRIPT_CLASS(EntryMapEventListener, System::Object)

public:
    void Ctor(Ref<EntryMapEventHandler> handler);
    void OnSignal() override {}
    void OnResult(Ref<BridgeRecord::DataObject> data) override;
    void OnError(Ref<BridgeException> error) override {}

    Ref<EntryMapEventHandler> action;
};

// Hands each ItemListEvent to action; a null action raises NullReferenceException once the record is read.
class ItemListEventListener final : public System::Object, public IBridgeListener
{
    SCRIPT_CLASS(ItemListEventListener, System::Object)

public:
    void Ctor(Ref<ItemListEventHandler> handler);
    void OnSignal() override {}
    void OnResult(Ref<BridgeRecord::DataObject> data) override;
    void OnError(Ref<BridgeException> error) override {}

    Ref<ItemListEventHandler> action;
};

// Hands each PairEvent to action; a null action raises NullReferenceException once the record is read.
class PairEventListener final : public System::Object, public IBridgeListener
{
    SCRIPT_CLASS(PairEventListener, System::Object)

public:
    void Ctor(Ref<PairEventHandler> handler);
    void OnSignal() override {}
    void OnResult(Ref<BridgeRecord::DataObject> data) override;
    void OnError(Ref<BridgeException> error) override {}

    Ref<PairEventHandler> action;
};

// Hands each PairItemEvent to action; a null action raises NullReferenceException once the record is read.
class PairItemEventListener final : public System::Object, public IBridgeListener
{
    SCRIPT_CLASS(PairItemEventListener, System::Object)

public:
    void Ctor(Ref<PairItemEventHandler> handler);
    void OnSignal() override {}
    void OnResult(Ref<BridgeRecord::DataObject> data) override;
    void OnError(Ref<BridgeException> error) override {}

    Ref<PairItemEventHandler> action;
};
} // namespace OstrevanDiagnostics
