/*
 * Holds a preset's name and a fixed number of shared parameter slots. A non-positive count gives
 * no slots, and setParam throws std::out_of_range outside them.
 */
#include "AudioPreset.h"

#include <utility>

namespace bn {
namespace audio {

AudioPreset::AudioPreset(std::string name, int paramCount)
    : name_(std::move(name)), params_(static_cast<std::size_t>(paramCount > 0 ? paramCount : 0)) {}

AudioPreset::~AudioPreset() = default;

void AudioPreset::setParam(int index, std::shared_ptr<AudioParam> param) {
    params_.at(static_cast<std::size_t>(index)) = std::move(param);
}

}  // namespace audio
}  // namespace bn
