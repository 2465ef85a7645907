#pragma once
// CSmartStructure: the base of every object that describes itself to the host's engine. Its
// fields declare themselves while it is the structure under construction (one process-wide
// pointer): each declaration answers the field's byte offset in the data block and grows the
// block by the field's size, without alignment padding. Main thread.

#include "KeyedSet.h"

#include <cstdint>
#include <vector>

class CSmartStructure {
public:
    CSmartStructure();
    virtual ~CSmartStructure();
    CSmartStructure(const CSmartStructure&) = delete;
    CSmartStructure& operator=(const CSmartStructure&) = delete;

    // Three alike 32-bit declarations (one per field type), then 8-byte and 1-byte fields.
    virtual int32_t DeclareLongField();
    virtual int32_t DeclareUnsignedField();
    virtual int32_t DeclareFloatField();
    virtual int32_t DeclareDoubleField();
    virtual int32_t DeclareByteField();

    int32_t GetDataSize() const { return dataSize_; }
    CSet<CSmartStructure>& GetMembers() { return members_; }

    // The structure whose fields are declaring themselves, or null.
    static CSmartStructure* UnderConstruction();

private:
    int32_t declare(int32_t bytes);

    CSet<CSmartStructure> members_;
    int32_t dataSize_ = 0;
};

// A field of a structure: its owner and its byte offset in the owner's data block.
struct SFieldDescriptor {
    CSmartStructure* owner;
    int32_t offset;
};

// A growable list of 32-bit words in which descriptions travel; Finish copies the words into a
// block of its own for the registry's send. A failed allocation throws the 16-bit code -1.
class CWordList {
public:
    struct SFinished {
        int32_t* data;
        int32_t* end;
        int32_t byteCount;
    };

    void AppendLong(int32_t word);
    void AppendUnsigned(uint32_t word);
    void AppendFloat(float word);
    // The owner frees the block with FreeFinished.
    SFinished Finish() const;
    static void FreeFinished(SFinished& block);
    int32_t GetCount() const { return int32_t(words_.size()); }

private:
    void append(uint32_t word);

    std::vector<uint32_t> words_;
};
