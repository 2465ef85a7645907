#pragma once

#include "AudioParam.h"

#include <string>
#include <utility>
#include <vector>

namespace bn {
namespace audio {

// One named stop of a select and the integer associated with it.
using SelectStop = std::pair<std::string, int>;
using SelectStops = std::vector<SelectStop>;

// A list of named stops ("Passive", "Active"). The normalised value picks the stop: with n
// stops, stop k owns k/n up to (k+1)/n, and 1 picks the last one.
class AudioParamSelect : public AudioParam {
public:
    // The stop index starts at `index` while the normalised value and the data stay 0.
    AudioParamSelect(std::string name, std::string label, SelectStops stops, int index);

    // index := trunc(n x normalised), held to 0..n - 1 (comparisons before any conversion).
    // The data is left as it was.
    void set(float normalised) override;
    // The current stop's text; std::out_of_range when the index names no stop.
    std::string getDataStr() const override;
    float getData() const override;  // the current index
    int getDataInt() const override; // the current index
    AudioParam* clone() const override;

    // Main thread, not while another thread reads the texts. Replaces the stops; the index stays.
    virtual void setStops(const SelectStops& stops);
    // Sets the associated integer of stop `index`; an index naming no stop is ignored.
    virtual void setAssociates(int index, int value);
    // The associated integer of the current stop; std::out_of_range when the index names no stop.
    virtual int getAssociatedData() const;

private:
    SelectStops stops_;
    std::atomic<int> index_;
};

}  // namespace audio
}  // namespace bn
