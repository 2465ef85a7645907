#pragma once
// Capacities of the engine, fixed at construction so the render never allocates.

// Voices that may sound at once. Measured on the generated rhythms at 320 BPM: the densest
// pattern (Libi, variation 20) has 216 notes in any 2.55 s plus keys still ringing, that is at
// most 432 voices with each note's "Reverb" channel (a restruck voice fades within 2.5 s).
// About three quarters more leaves room for MIDI input on top before the oldest is stolen.
constexpr int voiceCapacity = 768;

// Frames of each of the 16 internal mix buffers until setBlockSize asks for more. A longer
// block from the host is rendered in pieces of this size.
constexpr int defaultBufferFrames = 4096;

constexpr int outputChannelCount = 16; // 8 stereo pairs
