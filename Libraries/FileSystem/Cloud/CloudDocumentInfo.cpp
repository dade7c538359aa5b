/*
 * Turns the cloud plug-in's JSON into script objects. ParseList decodes the list and passes each
 * element to CloudDocumentInfo::FromDictionary, which reads every value as text and converts the
 * flag and the date itself. Document fields without a text keep their defaults. The two
 * FromDictionary methods treat a null dictionary differently: the document one raises, the record
 * one returns null.
 */
#include "Libraries/FileSystem/Cloud/CloudDocumentInfo.h"

#include "Libraries/StandardScripts/Text/InvariantFormat.h"

#include <string>

namespace OstrevanFiles
{
namespace CloudDocumentInfoCpp
{
Ref<System::String> Key(const char16_t* key)
{
    return System::String::New(key);
}

// The boolean text forms: "true" or "false" in any case, with white space around.
bool ParseBoolean(const Ref<System::String>& text)
{
    // The view looks into the text's own characters, so trimming moves its ends and copies
    // nothing. Spaces and tabs are trimmed: " True\t" becomes "True".
    std::u16string_view view = text->View();
    while (!view.empty() && (view.front() == u' ' || view.front() == u'\t'))
        view.remove_prefix(1);
    while (!view.empty() && (view.back() == u' ' || view.back() == u'\t'))
        view.remove_suffix(1);
    // A copy, because lowering the letters in place would alter the caller's text. Only A to Z are
    // changed.
    std::u16string lower(view);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    if (lower == u"true")
        return true;
    if (lower == u"false")
        return false;
    // Texts such as "1", "yes" or an empty one end here, so a malformed flag is never taken for
    // false.
    ScriptRuntime::RaiseNew<System::FormatException>("String was not recognized as a valid Boolean.");
}
} // namespace CloudDocumentInfoCpp

Ref<System::Collections::Generic::List<CloudDocumentInfo>> CloudDocumentInfo::ParseList(Ref<System::String> json)
{
    using Documents = System::Collections::Generic::List<CloudDocumentInfo>;
    // A null list gives a null return, while an empty list gives an empty one; callers must tell
    // the two apart.
    Ref<JsonList> elements = CloudPluginKit::DecodeList(json);
    if (elements.IsNull())
        return Ref<Documents>();
    Ref<Documents> documents = ScriptRuntime::New<Documents>(elements->Count());
    for (int32_t i = 0; i < elements->Count(); ++i)
    {
        // A null element (JSON null, or an object the reader found broken) is no dictionary either.
        if ((*elements)[i].IsNull())
            ScriptRuntime::RaiseNew<System::InvalidCastException>("An element of the document list is not a dictionary.");
        // One element that raises, here or in FromDictionary, ends the whole parse, and the
        // documents already added are not returned.
        documents->Add(FromDictionary(ScriptRuntime::Cast<JsonDictionary>((*elements)[i])));
    }
    return documents;
}

Ref<CloudDocumentInfo> CloudDocumentInfo::FromDictionary(Ref<JsonDictionary> values)
{
    using CloudDocumentInfoCpp::Key;
    if (values.IsNull())
        ScriptRuntime::ThrowNullReference();
    Ref<CloudDocumentInfo> info = ScriptRuntime::New<CloudDocumentInfo>();
    if (Ref<System::String> text = CloudPluginKit::TextOf(values, Key(u"filename")))
        info->FileName = text;
    // The null test must come first, since ParseBoolean reads the text without checking it.
    if (Ref<System::String> text = CloudPluginKit::TextOf(values, Key(u"isDownloaded")))
        info->IsDownloaded = CloudDocumentInfoCpp::ParseBoolean(text);
    if (Ref<System::String> text = CloudPluginKit::TextOf(values, Key(u"contentChangedDate")))
    {
        const System::DateTime epoch = System::DateTime::FromTicks(System::DateTime::TicksFromParts(1970, 1, 1, 0, 0, 0),
                                                                   System::DateTimeKind::Utc);
        // The value counts seconds from the start of 1970 in UTC: "86400.5" gives 2 January 1970,
        // half a second past midnight.
        info->ContentChanged = epoch.AddSeconds(Ostrevan::InvariantFormat::ParseDouble(text));
    }
    if (Ref<System::String> text = CloudPluginKit::TextOf(values, Key(u"downloadStatus")))
        info->DownloadStatus = text;
    if (Ref<System::String> text = CloudPluginKit::TextOf(values, Key(u"path")))
        info->Path = text;
    return info;
}

Ref<System::String> CloudDocumentInfo::ToString()
{
    std::u16string text = u"Cloud document ";
    // A null name adds nothing, so the description can still be built for a document without one.
    text += FileName.IsNull() ? u"" : FileName->View();
    text += IsDownloaded ? u" (downloaded, changed " : u" (not downloaded, changed ";
    // The formatted text is a temporary that lives until the end of this statement, long enough
    // for its view to be appended.
    text += Ostrevan::InvariantFormat::FormatTimestamp(ContentChanged)->View();
    text += u")";
    return System::String::New(text);
}

Ref<CloudRecordInfo> CloudRecordInfo::FromDictionary(Ref<JsonDictionary> values)
{
    using CloudDocumentInfoCpp::Key;
    if (values.IsNull())
        return Ref<CloudRecordInfo>();
    Ref<CloudRecordInfo> record = ScriptRuntime::New<CloudRecordInfo>();
    // No null tests here, unlike in the document: whatever TextOf returns, null included, goes
    // into the field, so readers of a record must expect null fields.
    record->recordType = CloudPluginKit::TextOf(values, Key(u"recordType"));
    record->recordId = CloudPluginKit::TextOf(values, Key(u"recordId"));
    record->title = CloudPluginKit::TextOf(values, Key(u"title"));
    record->fileUrl = CloudPluginKit::TextOf(values, Key(u"fileUrl"));
    return record;
}
} // namespace OstrevanFiles
