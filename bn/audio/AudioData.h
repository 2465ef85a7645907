#pragma once

#include "AudioParam.h"
#include "AudioPreset.h"

#include <memory>
#include <vector>

namespace bn {
namespace audio {

// The presets of a plug-in. Preset i is named "Preset " + i, counting from 0. Every user
// reaches a parameter as slot i of the current preset.
class AudioData {
public:
    AudioData(int presetCount, int paramCount);
    virtual ~AudioData();
    AudioData(const AudioData&) = delete;
    AudioData& operator=(const AudioData&) = delete;

    // Set-up only. Takes ownership of `param` and puts one shared object into slot `index` of
    // every preset: all presets see one value. An index outside 0 .. getNumParams() - 1 frees
    // `param` and throws std::out_of_range.
    void setGlobalParam(int index, AudioParam* param);

    int getNumPresets() const { return static_cast<int>(presets_.size()); }
    int getNumParams() const { return paramCount_; }
    int getCurrentPresetIndex() const { return currentPreset_; }
    AudioPreset& getPreset(int index) const { return *presets_.at(static_cast<std::size_t>(index)); }
    AudioPreset& getCurrentPreset() const { return *presets_[static_cast<std::size_t>(currentPreset_)]; }

    // Any thread, the audio thread too. Slot `index` of the current preset; no range check:
    // `index` lies in 0 .. getNumParams() - 1.
    AudioParam* getParam(int index) const { return getCurrentPreset().getParam(index); }

private:
    std::vector<std::shared_ptr<AudioPreset>> presets_;
    int paramCount_;
    int currentPreset_ = 0;
};

}  // namespace audio
}  // namespace bn
