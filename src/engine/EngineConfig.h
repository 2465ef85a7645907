#pragma once
// Capacities of the engine, fixed at construction so the render never allocates.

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
