#include "MixerSettings.h"

bool MixerSettings::plays(int instrument) const noexcept
{
    bool anySolo = false;
    for (const auto& s : strips)
        anySolo = anySolo || s.solo;
    return anySolo ? strip(instrument).solo : !strip(instrument).mute;
}

MixerSettings readMixerSettings(const bn::audio::AudioData& params) noexcept
{
    MixerSettings m;
    m.masterVolume = params.getParam(kParamMasterVolume)->get();
    m.masterReverb = params.getParam(kParamReverb)->get();
    for (int i = 0; i < kInstrumentCount; ++i) {
        const int* column = g_mixerParams[i];
        StripSettings& s = m.strips[i];
        s.volume = params.getParam(column[kStripVolume])->get();
        s.reverb = params.getParam(column[kStripReverb])->get();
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
