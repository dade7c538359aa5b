#pragma once
// The standard events package's attributes: EventCatalogueAttribute marks a class whose static
// methods are the package's events; EventSchemaVersionAttribute gives the version of the event
// names and keys such a class sends (1 on StandardEvent). Nothing reads them at run time.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Analytics
{
class EventCatalogueAttribute final : public System::Attribute
{
    SCRIPT_CLASS(EventCatalogueAttribute, System::Attribute)
};

class EventSchemaVersionAttribute final : public System::Attribute
{
    SCRIPT_CLASS(EventSchemaVersionAttribute, System::Attribute)

public:
    void Ctor(int32_t version) { m_Version = version; }
    int32_t get_Version() const { return m_Version; }

private:
    int32_t m_Version = 0;
};
} // namespace QuarnEngine::Analytics
