/*
 * Builds the preset table and installs parameters that every preset shares: the constructor makes
 * the presets, and setGlobalParam then fills one slot of all of them with one shared object.
 */
#include "AudioData.h"

#include <stdexcept>
#include <string>

namespace bn {
namespace audio {

// A negative paramCount is held at 0, so setGlobalParam then rejects every index.
AudioData::AudioData(int presetCount, int paramCount) : paramCount_(paramCount > 0 ? paramCount : 0) {
    for (int i = 0; i < presetCount; ++i)
        presets_.push_back(std::make_shared<AudioPreset>("Preset " + std::to_string(i), paramCount_));
}

AudioData::~AudioData() = default;

void AudioData::setGlobalParam(int index, AudioParam* param) {
    // Wrapped before the range check, so a rejected param is freed when the exception unwinds.
    std::shared_ptr<AudioParam> shared(param);
    if (index < 0 || index >= paramCount_)
        throw std::out_of_range("AudioData::setGlobalParam: parameter index out of range : " + std::to_string(index));
    for (auto& preset : presets_)
        preset->setParam(index, shared);
}

}  // namespace audio
}  // namespace bn
