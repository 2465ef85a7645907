/*
 * Implements a handle as a malloc'd Block whose first member is the data pointer, so the handle is
 * that member's address and casts straight back to the Block. Every data buffer carries one extra
 * zeroed byte past its size. Each allocating call records its outcome for MemError.
 */
#include "MacCore.h"
#include "MacCoreState.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A relocatable block. The handle is the address of the first member, so a handle leads back to
// its block without a table.
struct Block {
    char* data;
    Size size;
    bool locked;
};

OSErr lastMemError = noErr;

} // namespace

extern "C" Handle NewHandle(Size byteCount)
{
    if (byteCount < 0) {
        lastMemError = memFullErr;
        return nullptr;
    }
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block)));
    // calloc zeroes the bytes, and the extra byte gives NewHandle(0) a real buffer and a
    // terminating zero.
    char* data = static_cast<char*>(std::calloc(1, size_t(byteCount) + 1));
    if (block == nullptr || data == nullptr) {
        std::free(block);
        std::free(data);
        lastMemError = memFullErr;
        return nullptr;
    }
    block->data = data;
    block->size = byteCount;
    block->locked = false;
    lastMemError = noErr;
    return &block->data;
}

extern "C" void DisposeHandle(Handle h)
{
    if (h == nullptr)
        return;
    // The resource maps drop the handle first, so no map still lists it once it is freed.
    maccore::forgetResourceHandle(h);
    auto* block = reinterpret_cast<Block*>(h);
    std::free(block->data);
    std::free(block);
}

extern "C" void HLock(Handle h)
{
    if (h != nullptr)
        reinterpret_cast<Block*>(h)->locked = true;
}

extern "C" void HUnlock(Handle h)
{
    if (h != nullptr)
        reinterpret_cast<Block*>(h)->locked = false;
}

extern "C" void SetHandleSize(Handle h, Size newSize)
{
    if (h == nullptr || newSize < 0) {
        lastMemError = memFullErr;
        return;
    }
    auto* block = reinterpret_cast<Block*>(h);
    // On failure the block keeps its old data and size.
    char* data = static_cast<char*>(std::realloc(block->data, size_t(newSize) + 1));
    if (data == nullptr) {
        lastMemError = memFullErr;
        return;
    }
    if (newSize > block->size)
        std::memset(data + block->size, 0, size_t(newSize - block->size) + 1);
    data[newSize] = 0;
    block->data = data;
    block->size = newSize;
    lastMemError = noErr;
}

extern "C" Size GetHandleSize(Handle h)
{
    return h == nullptr ? 0 : reinterpret_cast<Block*>(h)->size;
}

extern "C" OSErr MemError(void)
{
    return lastMemError;
}

namespace maccore {

Handle newHandleWith(const void* data, Size size)
{
    Handle h = NewHandle(size);
    if (h != nullptr && size > 0)
        std::memcpy(*h, data, size_t(size));
    // A zero size skips the copy, so data may then be null.
    return h;
}

} // namespace maccore
