#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace platform {

// The readers of the kit description (TinyXML) and of property lists (libplist) parse each level
// of nesting by recursion and free what they built the same way, so a file nested deeply enough
// exhausts whatever stack they run on. Instead of guessing the nesting from the bytes, which
// means reading them as each parser would, a parse runs on a thread of its own whose stack holds
// as many levels as the input could possibly make, at the cost each reader was measured to take
// per level, with room to spare. The depth of what the reader built is then measured without
// recursion, and a tree past the caller's limit is refused and freed on that same stack.
//
// Bytes of stack per level of nesting, twice or more what the readers of this system take (225
// for TinyXML's parse and free, 49 for libplist's XML reader, measured with a painted stack;
// ReaderStackTest measures them again at every run).
constexpr std::size_t tinyXmlStackPerLevel = 512;
constexpr std::size_t plistXmlStackPerLevel = 128;

// Room for the caller's own work on the reader's thread besides the levels: its frames, an
// exception thrown and caught, a tree walked to a bounded depth.
constexpr std::size_t readerStackMargin = std::size_t(1) << 20;

// The largest stack a reader gets: an input that would need more is refused unread. It is
// address space, taken only as far as the reader goes: 1 GiB holds 2 million levels of TinyXML,
// an input with as many tags is no kit description or property list.
constexpr std::size_t readerStackLimit = std::size_t(1) << 30;

// The most levels any reader can nest an XML text into: every element opens with a '<' of its
// own. Not a reading of the markup, only a count, so it holds whatever the bytes.
std::size_t xmlLevelBound(std::string_view text) noexcept;

// Whether a stack for `levels` levels of `bytesPerLevel` stays within readerStackLimit.
bool readerStackHolds(std::size_t levels, std::size_t bytesPerLevel) noexcept;

// Any thread. Runs `work` to its end on a new thread with a stack of levels * bytesPerLevel plus
// readerStackMargin, and waits for it; an exception that leaves `work` leaves this call. False,
// with `work` not run, when the stack would pass readerStackLimit (see readerStackHolds) or the
// thread cannot be made: the system has not the memory or the threads to spare.
bool runOnReaderStack(std::size_t levels, std::size_t bytesPerLevel, const std::function<void()>& work);

// What a reader says, after the file's name, when its thread could not be made: the machine's
// want, not the file's fault.
constexpr const char* readerThreadFailureText =
    "no thread could be started to read it, for want of memory or threads on this machine";

} // namespace platform
