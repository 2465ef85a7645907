// The process's lookups in its type's tables.
#include "Process.h"

#include "ProcessType.h"

#include <algorithm>
#include <cstring>

const std::vector<uint8_t>* CProcess::GetTypeTable(uint32_t code)
{
    return type_ == nullptr ? nullptr : type_->GetTable(code);
}

namespace {

// A table record: key, count, length, then length values.
struct TableRecord {
    int16_t key;
    int16_t count;
    int16_t length;
    const uint8_t* values;
};

// The 16-bit word at index, or 0 (the end mark) past the table's bytes.
int16_t word(const std::vector<uint8_t>& table, size_t index)
{
    if (2 * index + 2 > table.size())
        return 0;
    int16_t value;
    std::memcpy(&value, table.data() + 2 * index, sizeof value);
    return value;
}

// The record with the key, else the fallback record (key 1); false when neither exists. The
// table ends at a key of 0 (its reader appends two zero bytes).
bool findRecord(const std::vector<uint8_t>& table, int16_t key, bool first, TableRecord& found)
{
    bool haveFallback = false;
    TableRecord fallback{};
    for (size_t at = 0;;) {
        int16_t recordKey = word(table, at);
        if (recordKey == 0)
            break;
        int16_t length = std::max<int16_t>(word(table, at + 2), 0);
        // A record whose values run past the table keeps only the values that are there.
        size_t start = at + 3;
        size_t available = 2 * start < table.size() ? (table.size() - 2 * start) / 2 : 0;
        TableRecord record{recordKey, word(table, at + 1), int16_t(std::min<size_t>(size_t(length), available)),
                           table.data() + std::min(2 * start, table.size())};
        if (first || recordKey == key) {
            found = record;
            return true;
        }
        if (recordKey == 1 && !haveFallback) {
            fallback = record;
            haveFallback = true;
        }
        at += 3 + size_t(length);
    }
    found = fallback;
    return haveFallback;
}

int16_t value(const TableRecord& record, int32_t index)
{
    if (index < 0 || index >= record.length)
        return 0;
    int16_t v;
    std::memcpy(&v, record.values + 2 * size_t(index), sizeof v);
    return v;
}

} // namespace

int32_t CProcess::GetTableCount(uint32_t code, int16_t key)
{
    const std::vector<uint8_t>* table = GetTypeTable(code);
    TableRecord record{};
    if (table == nullptr || !findRecord(*table, key, key == -1, record))
        return -1;
    if (key == -1)
        return record.count;
    int32_t per = key / record.key;
    if (per == 0)
        return -1;  // a key below its record's: no whole page
    return (record.count + per - 1) / per;
}

int32_t CProcess::GetTableElement(uint32_t code, int16_t key, int16_t page, int16_t item)
{
    const std::vector<uint8_t>* table = GetTypeTable(code);
    if (table == nullptr)
        return -1;
    TableRecord record{};
    if (key == -1) {
        if (!findRecord(*table, key, true, record))
            return 0;
        if (page < 0 || item < 0 || page >= record.count || item >= record.key)
            return 0;
        return value(record, item + record.key * page);
    }
    if (!findRecord(*table, key, false, record))
        return 0;
    int32_t per = key / record.key;
    if (per == 0 || page < 0 || item < 0)
        return 0;
    int32_t base = page * per;
    int32_t remaining = record.count - base;
    if (remaining < 1 || item >= std::min(remaining, per) * record.key)
        return 0;
    return value(record, item + base * record.key);
}

int32_t CProcess::HasTableKey(uint32_t code, int16_t key)
{
    const std::vector<uint8_t>* table = GetTypeTable(code);
    if (table == nullptr)
        return 0;
    if (key == -1)
        return 1;
    TableRecord record{};
    return findRecord(*table, key, false, record) && record.key == key ? 1 : 0;
}
