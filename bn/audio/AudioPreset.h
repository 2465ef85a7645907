#pragma once

#include "AudioParam.h"

#include <memory>
#include <string>
#include <vector>

namespace bn {
namespace audio {

// A named list of parameter slots. One parameter object may stand in the same slot of
// several presets. The slots are sized once, at construction; reading a slot is safe on any
// thread as long as nobody installs parameters at the same time.
class AudioPreset {
public:
    AudioPreset(std::string name, int paramCount);
    virtual ~AudioPreset();

    const std::string& getName() const { return name_; }
    int getNumParams() const { return static_cast<int>(params_.size()); }

    // Any thread. No range check: `index` lies in 0 .. getNumParams() - 1. Null for an empty slot.
    AudioParam* getParam(int index) const { return params_[static_cast<std::size_t>(index)].get(); }
    const std::shared_ptr<AudioParam>& getParamShared(int index) const {
        return params_[static_cast<std::size_t>(index)];
    }

    // Set-up only. Replaces slot `index` (0 .. getNumParams() - 1).
    void setParam(int index, std::shared_ptr<AudioParam> param);

private:
    std::string name_;
    std::vector<std::shared_ptr<AudioParam>> params_;
};

}  // namespace audio
}  // namespace bn
