/*
 * Turns failed checks into CDAEError throws and, at the library's edges, turns whatever was thrown
 * back into a numeric status.
 */
#include "DAEError.h"

#include <new>

void ThrowIfFalse(bool condition)
{
    if (!condition)
        throw CDAEError(DAEErr::CheckFailed);
}

void ThrowIfNull(const void* pointer)
{
    if (pointer == nullptr)
        throw CDAEError(DAEErr::NullOrZero);
}

void ThrowIfZero(int32_t value)
{
    if (value == 0)
        throw CDAEError(DAEErr::NullOrZero);
}

void ThrowIfError(int16_t code)
{
    if (code != 0)
        throw CDAEError(int32_t(code));
}

int32_t RunGroupFunctor(SGenFuncRetLong& functor) noexcept
{
    try {
        return functor();
    } catch (const std::bad_alloc&) {
        return DAEErr::OutOfMemory;
    } catch (const CDAEError& error) {
        return error.code;
    } catch (...) {
        return DAEErr::UnknownException;
    }
}

// Rethrows the exception being handled to inspect it, so it must run inside a catch block; -7053,
// for example, keeps its value in 16 bits.
int16_t BundleEntryErrorCode() noexcept
{
    try {
        throw;
    } catch (const CDAEError& error) {
        return int16_t(uint16_t(uint32_t(error.code) & 0xFFFFu));
    } catch (...) {
        return int16_t(DAEErr::UnknownException);
    }
}
