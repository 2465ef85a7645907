#pragma once
// The mixer parameters the voices read, taken from the parameter table once per block (and
// once per note-on) rather than once per voice or frame.

#include "PluginAudioData.h"

#include <array>

struct StripSettings {
    float volume = 0.0f;   // normalised " Volume", 0..1 linear gain
    float reverb = 0.0f;   // normalised " Reverb", 0..1
    int velocityCap = 127; // integer part of the normalised " Velocity" x 127, held to 0..127
    bool mute = false;
    bool solo = false;
    int outPair = 0;       // " Out": output pair 0..7 (buffers 2p and 2p + 1)
};

struct MixerSettings {
    float masterVolume = 1.0f; // normalised "Master Volume"
    float masterReverb = 0.0f; // normalised "Reverb"
    std::array<StripSettings, kInstrumentCount> strips{};

    // instrument is the mixer strip 1..8.
    const StripSettings& strip(int instrument) const noexcept { return strips[instrument - 1]; }

    // Whether a note on `instrument` sounds: with any Solo on, only soloed strips play;
    // otherwise every strip whose Mute is off.
    bool plays(int instrument) const noexcept;

    // A voice's gain: the strip's Volume, and for the "Reverb" channel the send
    // Volume x strip Reverb x master Reverb, in that order, in single precision.
    float voiceLevel(int instrument, bool reverbSend) const noexcept
    {
        const StripSettings& s = strip(instrument);
        return reverbSend ? s.volume * s.reverb * masterReverb : s.volume;
    }
};

// Any thread; the audio thread calls it once per block. No allocation. The gains (volumes and
// reverb sends) are held to 0..1, a NaN read as 0, so no setting can overflow the mix.
MixerSettings readMixerSettings(const bn::audio::AudioData& params) noexcept;
