#pragma once
// Capacities of the engine, fixed at construction so the render never allocates, and the
// constants that tell its two forms apart.
//
// The engine is built twice from these sources. The VST 2 form (rdx::engine) mixes in double
// precision into up to 16 host channels and numbers its parameters from 0. The RTAS form
// (rdx::engine_rtas, compiled with RDX_ENGINE_RTAS) mixes in single precision, writes 18 host
// channels (the main pair, then the 16 outputs) and numbers its parameters from 2, because
// there a parameter's index is the host's control number and control 1 is the master bypass.
// Nothing else differs; a program links one form only (the class names are the same).

// Voices that may sound at once. Measured on the generated rhythms at 320 BPM: the densest
// pattern (Libi, variation 20) has 216 notes in any 2.55 s plus keys still ringing, that is at
// most 432 voices with each note's "Reverb" channel (a restruck voice fades within 2.5 s).
// About three quarters more leaves room for MIDI input on top before the oldest is stolen.
constexpr int voiceCapacity = 768;

// Frames of each of the 16 internal mix buffers, made at construction. A longer block from the
// host is rendered in pieces of this size, each with the clock moved on.
constexpr int maxBlockFrames = 8192;
// The piece size a caller's own scratch buffers may use (the plug-in shell's single-precision render).
constexpr int defaultBufferFrames = maxBlockFrames;

constexpr int outputChannelCount = 16; // 8 stereo pairs

// MIDI events queued for the render calls to come. Hosts hand over a block's events before its
// render; a dense controller stream at 4096 frames a block stays far below this. A full queue
// drops the events that no longer fit.
constexpr int midiEventCapacity = 1024;

// The host rates the engine follows, in Hz: from the telephone rate to 768 kHz, the highest any
// interface runs at. A rate outside is a host's mistake: setSampleRate ignores it, as it does a
// rate that is no number, and the engine keeps its rate and its kit.
constexpr float minSampleRateHz = 8000.0f;
constexpr float maxSampleRateHz = 768000.0f;

#if defined(RDX_ENGINE_RTAS)
using MixSample = float;               // the mix buffers, the limiters and the host's buffers
constexpr int firstParamIndex = 2;     // indices 0 and 1 hold no parameter
constexpr int mainOutputChannels = 2;  // host channels 0 and 1 double the first output pair
#else
using MixSample = double;
constexpr int firstParamIndex = 0;
constexpr int mainOutputChannels = 0;
#endif

// Host channels process writes: the main pair (RTAS form), then the 16 outputs.
constexpr int hostChannelCount = mainOutputChannels + outputChannelCount;

// The internal mix buffer that host channel `channel` (0 .. hostChannelCount - 1) carries.
constexpr int mixBufferOfHostChannel(int channel)
{
    return channel < mainOutputChannels ? channel : channel - mainOutputChannels;
}
