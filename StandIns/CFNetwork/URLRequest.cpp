#include "StandIns/CFNetwork/URLRequest.h"

#include <strings.h>

void HTTPHeaderFields::Set(const std::string& name, const std::string& value)
{
    for (auto& field : m_Fields)
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0)
        {
            field.second = value;
            return;
        }
    m_Fields.emplace_back(name, value);
}

const std::string* HTTPHeaderFields::Find(const std::string& name) const
{
    for (const auto& field : m_Fields)
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0)
            return &field.second;
    return nullptr;
}
