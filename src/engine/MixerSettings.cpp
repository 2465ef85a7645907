#include "MixerSettings.h"

bool MixerSettings::plays(int instrument) const noexcept
{
    bool anySolo = false;
    for (const auto& s : strips)
        anySolo = anySolo || s.solo;
    return anySolo ? strip(instrument).solo : !strip(instrument).mute;
}

namespace {

// A normalised gain as the voices use it: 0..1, a NaN as 0. Values past the range reach the
// table from callers other than a host (which the plug-in shell holds to 0..1 already); a product
// of several could overflow to infinity and turn silence into NaN.
float gain(const bn::audio::AudioParam& param) noexcept
{
    const float value = param.get();
    return !(value > 0.0f) ? 0.0f : (value < 1.0f ? value : 1.0f);
}

} // namespace

MixerSettings readMixerSettings(const bn::audio::AudioData& params) noexcept
{
    MixerSettings m;
    m.masterVolume = gain(*params.getParam(kParamMasterVolume));
    m.masterReverb = gain(*params.getParam(kParamReverb));
    for (int i = 0; i < kInstrumentCount; ++i) {
        const int* column = g_mixerParams[i];
        StripSettings& s = m.strips[i];
        s.volume = gain(*params.getParam(column[kStripVolume]));
        s.reverb = gain(*params.getParam(column[kStripReverb]));
        // In single precision: k / 127 x 127 gives k back for every k, so a Velocity of 64
        // caps at 64. A host may send values outside 0..1; the cap stays a velocity.
        const int cap = static_cast<int>(params.getParam(column[kStripVelocity])->get() * 127.0f);
        s.velocityCap = cap < 0 ? 0 : (cap > 127 ? 127 : cap);
        s.mute = params.getParam(column[kStripMute])->getDataInt() != 0;
        s.solo = params.getParam(column[kStripSolo])->getDataInt() != 0;
        s.outPair = params.getParam(column[kStripOut])->getDataInt();
    }
    return m;
}
