#pragma once
// Which of the wrapper's exceptions a call threw, and its text, for tables of failing cases.

#include "AUWrapException.h"

#include <functional>
#include <string>

namespace autest {

enum class FailureKind { None, Wrap, Format, EndOfFile, MacOS };

struct Failure {
    FailureKind kind = FailureKind::None;
    std::string text;
};

inline Failure failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EOFException& failure) {
        return {FailureKind::EndOfFile, failure.what()};
    } catch (const FormatException& failure) {
        return {FailureKind::Format, failure.what()};
    } catch (const AUWrapException& failure) {
        return {FailureKind::Wrap, failure.what()};
    } catch (const MacOSException& failure) {
        return {FailureKind::MacOS, failure.what()};
    }
    return {};
}

} // namespace autest
