#pragma once

#include <cstdint>

class CCustomView;

// Makes a new view of a registered type; the caller owns it.
using ViewCreator = CCustomView* (*)();

// Kinds of the keyword table's entries, as description nodes carry them.
enum : int16_t { kKeywordWord = 3, kKeywordViewType = 4, kKeywordResourceFunction = 5 };

// The resource functions a description may call.
enum : int32_t { kGetListFunction = 0, kGetStringFunction = 1, kShortVersionFunction = 2, kLongVersionFunction = 3 };

// Words that the custom view's own group reads.
enum : int32_t { kPlateWord = 8, kInversePlateWord = 12 };

struct SKeywordEntry {
    int16_t kind;
    int32_t value;       // words and resource functions
    ViewCreator creator; // view types
};

// The process-wide table of names a view description may use, case-sensitive: the view types,
// the words ("left" 0 .. "ASCII" 27) and the resource functions, filled before first use.
// Registering a name again replaces its entry. Main thread only.
void RegisterViewType(const char* name, ViewCreator creator);
void RegisterKeyword(const char* name, int16_t kind, int32_t value);
// Null when the name is not in the table.
const SKeywordEntry* FindKeyword(const char* name, int32_t length);
