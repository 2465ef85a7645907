/*
 * Maps the normalised value linearly onto minimum..maximum and stores both; clone rebuilds the
 * range, then copies the stored state over the placeholder 0.
 */
#include "AudioParamFloat.h"

#include <utility>

namespace bn {
namespace audio {

AudioParamFloat::AudioParamFloat(std::string name, std::string label, float minimum, float maximum, float normalised)
    : AudioParam(std::move(name), std::move(label)), minimum_(minimum), maximum_(maximum) {
    AudioParamFloat::set(normalised);
}

void AudioParamFloat::set(float normalised) {
    normalised = finiteOrZero(normalised);
    value_.store(normalised, std::memory_order_release);
    // For example, minimum -60, maximum 6 and normalised 0.5 give data -27; normalised values
    // outside 0..1 land outside the range.
    data_.store(minimum_ + normalised * (maximum_ - minimum_), std::memory_order_release);
    countChange();
}

AudioParam* AudioParamFloat::clone() const {
    auto* copy = new AudioParamFloat(getName(), getLabel(), minimum_, maximum_, 0.0f);
    copy->copyStateFrom(*this);
    return copy;
}

}  // namespace audio
}  // namespace bn
