#include "WakeSignal.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace bn {

namespace {

// The futex calls work on the atomic's own storage, which is a plain int on this platform.
static_assert(sizeof(std::atomic<int>) == sizeof(int), "the futex needs a plain int");

int* futexWord(std::atomic<int>& value) noexcept
{
    return reinterpret_cast<int*>(&value);
}

} // namespace

void WakeSignal::wake() noexcept
{
    if (signalled_.exchange(1, std::memory_order_release) == 0)
        ::syscall(SYS_futex, futexWord(signalled_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void WakeSignal::wait() noexcept
{
    // The kernel sleeps only while the word still reads 0, so a wake between the exchange and
    // the call is not lost; interruptions and spurious returns go round the loop.
    while (signalled_.exchange(0, std::memory_order_acquire) == 0)
        ::syscall(SYS_futex, futexWord(signalled_), FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
}

} // namespace bn
