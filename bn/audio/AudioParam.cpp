/*
 * Implements the base parameter, whose normalised value and data are the same number: set stores
 * it into both atomics and moves the shared change counter, while the getters read the atomics and
 * format or round the data for display and integer use.
 */
#include "AudioParam.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

namespace bn {
namespace audio {

std::atomic<std::uint32_t> AudioParam::changes_{0};

AudioParam::AudioParam(std::string name, std::string label, bool showPlus)
    : showPlus_(showPlus), name_(std::move(name)), label_(std::move(label)) {
    // Building a parameter counts as a change, so changeCount moves here too.
    AudioParam::set(0.0f);
}

AudioParam::~AudioParam() = default;

void AudioParam::set(float normalised) {
    normalised = finiteOrZero(normalised);
    value_.store(normalised, std::memory_order_release);
    data_.store(normalised, std::memory_order_release);
    countChange();
}

float AudioParam::get() const {
    return value_.load(std::memory_order_acquire);
}

std::string AudioParam::getDataStr() const {
    return formatNumber(getData());
}

float AudioParam::getData() const {
    return data_.load(std::memory_order_acquire);
}

int AudioParam::getDataInt() const {
    return roundToInt(getData());
}

AudioParam* AudioParam::clone() const {
    auto* copy = new AudioParam(name_, label_, showPlus_);
    copy->copyStateFrom(*this);
    return copy;
}

void AudioParam::copyStateFrom(const AudioParam& other) {
    // Plain atomic loads and stores; the copy counts as a change, like a set.
    value_.store(other.value_.load());
    data_.store(other.data_.load());
    countChange();
    showPlus_ = other.showPlus_;
    name_ = other.name_;
    label_ = other.label_;
    id_ = other.id_;
}

std::string AudioParam::formatNumber(float value) const {
    if (value == 0.0f)
        value = 0.0f;  // no "-0.000"
    const float magnitude = std::fabs(value);
    int decimals = 6;
    if (magnitude < 10.0f)
        decimals = 3;
    else if (magnitude < 100.0f)
        decimals = 2;
    else if (magnitude < 1000.0f)
        decimals = 1;
    else if (magnitude < 1000000.0f)
        decimals = 0;
    // The largest float has 39 digits before the point.
    char text[64];
    // For example, 5 with show-plus prints "+5.000", and 250 prints "250.0".
    std::snprintf(text, sizeof text, showPlus_ ? "%+.*f" : "%.*f", decimals, static_cast<double>(value));
    return text;
}

int AudioParam::roundToInt(float value) {
    // Done in double, so adding 0.5 is not lost to float rounding; 2.5 gives 3, and -2.5 gives -2.
    const double rounded = std::floor(static_cast<double>(value) + 0.5);
    if (std::isnan(rounded))
        return 0;
    // Checked before the cast, because converting a double outside the int range to int is
    // undefined.
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(rounded);
}

float AudioParam::finiteOrZero(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

}  // namespace audio
}  // namespace bn
