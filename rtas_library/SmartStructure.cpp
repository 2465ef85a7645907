/*
 * Gives each declared field the current end of the structure's data block as its offset, and
 * collects 32-bit words that Finish copies into a block of their own. Each constructor makes its
 * object the one UnderConstruction reports, so a structure's fields must declare themselves after
 * it is built and before the next structure is built.
 */
#include "SmartStructure.h"

#include <cstring>
#include <new>

namespace {
CSmartStructure* underConstruction = nullptr;
}

CSmartStructure::CSmartStructure()
{
    underConstruction = this;
}

CSmartStructure::~CSmartStructure()
{
    // Clears only its own registration, so destroying an older structure leaves a newer one
    // current.
    if (underConstruction == this)
        underConstruction = nullptr;
}

int32_t CSmartStructure::declare(int32_t bytes)
{
    // Example: a long, then a byte, then a double get offsets 0, 4 and 5, and the size becomes 13.
    int32_t offset = dataSize_;
    dataSize_ += bytes;
    return offset;
}

int32_t CSmartStructure::DeclareLongField() { return declare(4); }
int32_t CSmartStructure::DeclareUnsignedField() { return declare(4); }
int32_t CSmartStructure::DeclareFloatField() { return declare(4); }
int32_t CSmartStructure::DeclareDoubleField() { return declare(8); }
int32_t CSmartStructure::DeclareByteField() { return declare(1); }

CSmartStructure* CSmartStructure::UnderConstruction() { return underConstruction; }

void CWordList::append(uint32_t word)
{
    try {
        words_.push_back(word);
    } catch (const std::bad_alloc&) {
        throw int16_t(-1);
    }
}

void CWordList::AppendLong(int32_t word) { append(uint32_t(word)); }
void CWordList::AppendUnsigned(uint32_t word) { append(word); }

void CWordList::AppendFloat(float word)
{
    uint32_t bits;
    std::memcpy(&bits, &word, sizeof bits);
    append(bits);
}

CWordList::SFinished CWordList::Finish() const
{
    // One spare element makes an empty list still yield a real block; end and byteCount count only
    // the copied words.
    auto* data = new (std::nothrow) int32_t[words_.size() + 1];
    if (data == nullptr)
        throw int16_t(-1);
    if (!words_.empty())
        std::memcpy(data, words_.data(), words_.size() * sizeof(uint32_t));
    return {data, data + words_.size(), int32_t(words_.size() * sizeof(uint32_t))};
}

void CWordList::FreeFinished(SFinished& block)
{
    delete[] block.data;
    block = {nullptr, nullptr, 0};
}
