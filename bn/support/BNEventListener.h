#pragma once
// How the engine and the loader report to the editor.
//
// The engine and the loader each hold a plain pointer to one listener, null until the editor
// opens and again after it closes; every send is skipped while it is null. The editor guards
// each display it updates with a mutex of its own.

namespace biz {
namespace brennic {
namespace util {

// Event types, the first argument of sendEvent.
constexpr int kEventFillEnded = 0;     // integer, sub 0, value 0: a fill gave way to the variation
constexpr int kEventLevelMeter = 1;    // double, sub 0 left / 1 right: 1 - |20 log10(peak)| / 40
constexpr int kEventSampleMemory = 2;  // integer, sub 0: total bytes of loaded sample data
constexpr int kEventTempo = 3;         // double, sub 0: tempo in beats per minute

class BNEventListener {
public:
    virtual ~BNEventListener() = default;

    // Audio thread (kEventFillEnded) and loader thread (kEventSampleMemory).
    virtual void sendEvent(int type, int sub, int value) = 0;
    // Audio thread (kEventLevelMeter, kEventTempo).
    virtual void sendEvent(int type, int sub, double value) = 0;
};

}  // namespace util
}  // namespace brennic
}  // namespace biz
