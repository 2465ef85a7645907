#pragma once

#include "AudioParam.h"

namespace bn {
namespace audio {

// A continuous range: data = minimum + normalised x (maximum - minimum), not clamped.
class AudioParamFloat : public AudioParam {
public:
    AudioParamFloat(std::string name, std::string label, float minimum, float maximum, float normalised);

    void set(float normalised) override;
    AudioParam* clone() const override;

private:
    float minimum_;
    float maximum_;
};

}  // namespace audio
}  // namespace bn
