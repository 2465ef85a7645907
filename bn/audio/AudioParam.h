#pragma once
// One plug-in parameter: a normalised value in 0..1 for hosts and automation, and the value
// in the parameter's own units (a dB figure, a tempo, an index) that the engine reads.
//
// Threads: `set` runs on the host's or the editor's thread while the audio thread reads
// `get`, `getData` and `getDataInt`. Each value is an atomic of its own, written in the order
// normalised value, data, integer or index, so a reader may see the new normalised value
// beside the old derived one for one block; no reader depends on the two agreeing.
// `getDataStr` and `clone` build strings and allocate: never on the audio thread.

#include <atomic>
#include <cstdint>
#include <string>

namespace bn {
namespace audio {

class AudioParam {
public:
    // Show-plus: the display text of a number of 0 or more carries a leading "+".
    AudioParam(std::string name, std::string label, bool showPlus = false);
    virtual ~AudioParam();
    AudioParam(const AudioParam&) = delete;
    AudioParam& operator=(const AudioParam&) = delete;

    // Stores `normalised` (0..1 by convention, not clamped) as both the normalised value and
    // the data. A non-finite value (NaN, infinity) counts as 0.
    virtual void set(float normalised);
    virtual float get() const;
    // The data in fixed-point notation, its decimals chosen by magnitude: 3 below 10, 2 below
    // 100, 1 below 1000, 0 below 1000000, 6 from there on.
    virtual std::string getDataStr() const;
    virtual float getData() const;
    // floor(data + 0.5), held to the int range.
    virtual int getDataInt() const;
    // A new, independent copy of the same kind and state; the caller owns it.
    virtual AudioParam* clone() const;

    const std::string& getName() const { return name_; }   // the host's parameter name
    const std::string& getLabel() const { return label_; } // unit label, may be empty
    int getId() const { return id_; }                      // 0 in this system
    bool getShowPlus() const { return showPlus_; }

    // Any thread: how many times any parameter has been set (every parameter of every table
    // counts; the count wraps). A reader that keeps values worked out from parameters loads it
    // before reading them and reads them again once it has moved: a set that lands after that
    // load moves it again. Every set ends by moving it, after its values are stored.
    static std::uint32_t changeCount() noexcept { return changes_.load(std::memory_order_acquire); }

protected:
    static void countChange() noexcept { changes_.fetch_add(1, std::memory_order_acq_rel); }
    // Copies every field of `other` (for clone).
    void copyStateFrom(const AudioParam& other);
    // Formats `value` as getDataStr does.
    std::string formatNumber(float value) const;
    // floor(value + 0.5), values beyond the int range held at its ends, NaN as 0.
    static int roundToInt(float value);
    // A non-finite normalised value counts as 0.
    static float finiteOrZero(float value);

    std::atomic<float> value_{0.0f};  // normalised, as last given to set
    std::atomic<float> data_{0.0f};   // in the parameter's own units

private:
    static std::atomic<std::uint32_t> changes_;
    bool showPlus_;
    std::string name_;
    std::string label_;
    int id_ = 0;
};

}  // namespace audio
}  // namespace bn
