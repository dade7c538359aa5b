#pragma once
// One document of the cloud documents folder as the cloud plugin reports it, and the record the plugin
// reports for a fetched database record. Both are filled from JSON dictionaries; a key that is missing
// leaves its field at its default. Main thread.
#include "Libraries/FileSystem/Cloud/CloudPluginKit.h"
#include "StandIns/ScriptRuntime/DateTime.h"

namespace OstrevanFiles
{
class CloudDocumentInfo : public System::Object
{
    SCRIPT_CLASS(CloudDocumentInfo, System::Object)

public:
    // One record per element of the JSON array text; an element that is not a dictionary (null among
    // them) raises InvalidCastException, a value that does not parse FormatException. Null when the text
    // is no array.
    static Ref<System::Collections::Generic::List<CloudDocumentInfo>> ParseList(Ref<System::String> json);
    static Ref<CloudDocumentInfo> FromDictionary(Ref<JsonDictionary> values);
    Ref<System::String> ToString() override;

    // "filename"
    Ref<System::String> FileName;
    // "isDownloaded": the value's text read as a boolean ("true" or "false", any case).
    bool IsDownloaded = false;
    // "contentChangedDate": seconds since 1970-01-01 00:00 UTC.
    System::DateTime ContentChanged{};
    // "downloadStatus"
    Ref<System::String> DownloadStatus;
    // "path"
    Ref<System::String> Path;
};

class CloudRecordInfo : public System::Object
{
    SCRIPT_CLASS(CloudRecordInfo, System::Object)

public:
    static Ref<CloudRecordInfo> FromDictionary(Ref<JsonDictionary> values);

    Ref<System::String> recordType;
    Ref<System::String> recordId;
    Ref<System::String> title;
    Ref<System::String> fileUrl;
};
} // namespace OstrevanFiles
