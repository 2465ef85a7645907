/*
 * Maps a normalised 0..1 value onto one of a list of named stops, each carrying an associated
 * integer. set stores the value and derives the stop index. getDataStr and getAssociatedData read
 * the stop at that index, so they throw when the index names no stop.
 */
#include "AudioParamSelect.h"

namespace bn {
namespace audio {

AudioParamSelect::AudioParamSelect(std::string name, std::string label, SelectStops stops, int index)
    : AudioParam(std::move(name), std::move(label)), stops_(std::move(stops)), index_(index) {}

void AudioParamSelect::set(float normalised) {
    normalised = finiteOrZero(normalised);
    value_.store(normalised, std::memory_order_release);
    const int count = static_cast<int>(stops_.size());
    const float k = static_cast<float>(count) * normalised;
    int index;
    // With 3 stops, 0.5 gives k = 1.5 and index 1, while 1.0 gives k = 3, caught here as index 2.
    // Comparing in float before the cast keeps a huge k out of the int conversion. With no stops,
    // count - 1 is -1, so any k lands here and index becomes -1.
    if (k >= static_cast<float>(count - 1))
        index = count - 1;
    else if (!(k > 0.0f))
        index = 0;
    else
        index = static_cast<int>(k);
    index_.store(index, std::memory_order_release);
    countChange();
}

std::string AudioParamSelect::getDataStr() const {
    return stops_.at(static_cast<std::size_t>(getDataInt())).first;
}

float AudioParamSelect::getData() const {
    return static_cast<float>(getDataInt());
}

int AudioParamSelect::getDataInt() const {
    return index_.load(std::memory_order_acquire);
}

AudioParam* AudioParamSelect::clone() const {
    // The copy starts from this object's stops and its current index.
    auto* copy = new AudioParamSelect(getName(), getLabel(), stops_, getDataInt());
    copy->copyStateFrom(*this);
    return copy;
}

void AudioParamSelect::setStops(const SelectStops& stops) {
    stops_ = stops;
}

void AudioParamSelect::setAssociates(int index, int value) {
    if (index >= 0 && index < static_cast<int>(stops_.size()))
        stops_[static_cast<std::size_t>(index)].second = value;
}

int AudioParamSelect::getAssociatedData() const {
    return stops_.at(static_cast<std::size_t>(getDataInt())).second;
}

}  // namespace audio
}  // namespace bn
