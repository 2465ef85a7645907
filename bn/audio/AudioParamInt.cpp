#include "AudioParamInt.h"

#include <string>
#include <utility>

namespace bn {
namespace audio {

AudioParamInt::AudioParamInt(std::string name, std::string label, int minimum, int maximum, int defaultValue,
                             bool showPlus)
    : AudioParam(std::move(name), std::move(label), showPlus), minimum_(minimum), maximum_(maximum) {
    // A range of one value divides 0 by 0, which counts as 0.
    AudioParamInt::set(static_cast<float>(defaultValue - minimum) / static_cast<float>(maximum - minimum));
}

void AudioParamInt::set(float normalised) {
    normalised = finiteOrZero(normalised);
    value_.store(normalised, std::memory_order_release);
    const float span = static_cast<float>(maximum_) + 0.99999f - static_cast<float>(minimum_);
    const float data = span * normalised + static_cast<float>(minimum_);
    data_.store(data, std::memory_order_release);

    // Truncating toward zero and then raising to the minimum equals holding at the minimum
    // whatever lies at or below it; the comparisons run before any conversion to int.
    int current;
    if (!(data > static_cast<float>(minimum_)))
        current = minimum_;
    else if (data >= static_cast<float>(maximum_))
        current = maximum_;
    else
        current = static_cast<int>(data);
    current_.store(current, std::memory_order_release);
    countChange();
}

std::string AudioParamInt::getDataStr() const {
    const int current = getDataInt();
    return (getShowPlus() && current >= 0 ? "+" : "") + std::to_string(current);
}

int AudioParamInt::getDataInt() const {
    return current_.load(std::memory_order_acquire);
}

AudioParam* AudioParamInt::clone() const {
    auto* copy = new AudioParamInt(getName(), getLabel(), minimum_, maximum_, minimum_, getShowPlus());
    copy->copyStateFrom(*this);
    copy->current_.store(current_.load());
    return copy;
}

}  // namespace audio
}  // namespace bn
