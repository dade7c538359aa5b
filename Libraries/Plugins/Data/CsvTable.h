#pragma once
// CsvTable: comma-separated text split into records through libcsv. Fields are quoted as the CSV rules
// allow (commas, doubled quotes and line breaks inside quotes), lines end in LF, CRLF or CR, blank lines are
// skipped, blanks around a field are kept, and a leading UTF-8 byte-order mark is dropped. Fields keep
// their bytes (the caller repairs their UTF-8). A record that does not parse (a quote inside an unquoted
// field, text after a closing quote, a quote left open at the end) is left out and its first line listed;
// reading goes on at the line after the fault, so one broken record never costs the rest. Lines count
// from 1. Any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OstrevanPlugins::CsvTable
{
struct Record
{
    int32_t line = 0;
    std::vector<std::string> fields;
};

struct Document
{
    std::vector<Record> records;
    std::vector<int32_t> brokenLines;
};

Document Read(const uint8_t* bytes, size_t size);
} // namespace OstrevanPlugins::CsvTable
