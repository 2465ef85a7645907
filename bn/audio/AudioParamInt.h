#pragma once

#include "AudioParam.h"

namespace bn {
namespace audio {

// An integer range minimum..maximum in which each integer owns an equal share of 0..1 and
// the normalised value 1 reads the maximum.
class AudioParamInt : public AudioParam {
public:
    AudioParamInt(std::string name, std::string label, int minimum, int maximum, int defaultValue,
                  bool showPlus = false);

    // In 32-bit float arithmetic: data := (maximum + 0.99999 - minimum) x normalised + minimum;
    // the current integer is data truncated toward zero and held to minimum..maximum (huge or
    // infinite data reach the ends; nothing outside the int range is ever converted).
    void set(float normalised) override;
    std::string getDataStr() const override;  // the current integer, "+" per the show-plus flag
    int getDataInt() const override;          // the current integer
    AudioParam* clone() const override;

private:
    int minimum_;
    int maximum_;
    std::atomic<int> current_{0};
};

}  // namespace audio
}  // namespace bn
