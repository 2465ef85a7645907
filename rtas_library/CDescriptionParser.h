#pragma once

#include "ViewKeywords.h"

#include <cstddef>
#include <cstdint>

// One token of a view description. Lists are singly linked; a group's value is its own list.
struct SDescriptionNode {
    enum Kind : int16_t {
        kMarker = 0,    // "!"
        kCharacter = 1, // '' or 'c'
        kCode = 2,      // 'abcd', first character in the most significant byte
        kWord = 3,
        kCreator = 4,
        kResourceFunction = 5,
        kString = 6,    // length-prefixed, in the arena
        kInteger = 7,
        kFloat = 8,
        kGroup = 9,
    };

    SDescriptionNode* next;
    int16_t kind;
    union {
        int32_t value;                // characters, codes, words, resource functions, integers
        float number;                 // floats
        const unsigned char* string;  // strings
        SDescriptionNode* group;      // groups
        ViewCreator creator;          // creators
    };
};

// Reads a view description: "!" Type [ (group) (group) ... ], for example
// "!Background[('back' 2 plate)]". Tokens are separated by tab, line feed, return, space and
// comma; words come from the keyword table; numbers are decimal ("-.5" a float) or "0x"
// hexadecimal; 'abcd' is a four-character code and "text" a string, both with the backslash
// escapes of a quote, a backslash and the letters a b f n r t v. Resource functions
// ("shortVersion", "longVersion", "getString" (list, index)) are replaced by the strings they
// read from the plug-in's resource file. Nodes and strings live in a 4096-byte arena inside the
// parser: a description that does not fit is none.
class CDescriptionParser {
public:
    static constexpr size_t kArenaSize = 4096;
    static constexpr int kMaxStringLength = 255;
    static constexpr int kMaxResultLength = 253; // resource function results

    CDescriptionParser() = default;
    CDescriptionParser(const CDescriptionParser&) = delete;
    CDescriptionParser& operator=(const CDescriptionParser&) = delete;

    // Parses and evaluates text (length bytes, no terminator needed). False, with nothing kept,
    // when the text is no description.
    bool Parse(const char* text, size_t length);

    ViewCreator GetCreator() const { return creator_; }
    // The next group inside the outer group, one per class level from the base class on;
    // CDAEError -7053 when none is left.
    const SDescriptionNode* NextGroup();
    // The first node of the next group, which must be of `kind` (CDAEError -7400 otherwise).
    const SDescriptionNode* NextGroupStartingWith(int16_t kind);
    // The first node of the outer group's list.
    const SDescriptionNode* GetGroups() const { return groups_; }

private:
    SDescriptionNode* NewNode(int16_t kind);
    SDescriptionNode* ParseList(const char*& p, const char* end, char terminator);
    SDescriptionNode* ParseNumber(const char*& p, const char* end);
    SDescriptionNode* ParseQuoted(const char*& p, const char* end, char quote);
    const unsigned char* StoreString(const unsigned char* text, size_t length);
    void Evaluate(SDescriptionNode* list);

    alignas(alignof(SDescriptionNode)) unsigned char arena_[kArenaSize];
    size_t used_ = 0;
    ViewCreator creator_ = nullptr;
    SDescriptionNode* groups_ = nullptr;
    const SDescriptionNode* cursor_ = nullptr;
    int depth_ = 0; // lists open in ParseList
};
