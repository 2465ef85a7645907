#pragma once
// The note layout that the generated kits map and the generated rhythms play.
// One table for both halves of the content generator: a rhythm may only use a note
// listed here, and every kit maps every note listed here.

namespace content {

enum class Strip { Kick = 1, Snare = 2, Tom = 3, HiHat = 4, Ride = 5, Crash = 6, Perc1 = 7, Perc2 = 8 };

struct NoteSound {
    int note;          // MIDI note number, 0..127
    Strip strip;       // instrument type the note plays on
    const char* name;  // sound name, used in sample file names
};

// Pads (the strips' default notes) first: 36, 38, 47, 42, 51, 49, 61, 56.
constexpr NoteSound noteLayout[] = {
    {36, Strip::Kick, "Kick"},
    {38, Strip::Snare, "Snare"},
    {47, Strip::Tom, "TomMid"},
    {42, Strip::HiHat, "HiHatClosed"},
    {51, Strip::Ride, "Ride"},
    {49, Strip::Crash, "Crash"},
    {61, Strip::Perc1, "DarbukaDum"},
    {56, Strip::Perc2, "DarbukaTek"},
    // Side stick on the snare strip.
    {37, Strip::Snare, "SideStick"},
    // Hi-hat pedal and open (42 and 44 choke 46).
    {44, Strip::HiHat, "HiHatPedal"},
    {46, Strip::HiHat, "HiHatOpen"},
    // Targets of the V-Drums mapping besides the pads.
    {41, Strip::Tom, "TomLow"},
    {52, Strip::Crash, "China"},
    // Further kit sounds.
    {50, Strip::Tom, "TomHigh"},
    {53, Strip::Ride, "RideBell"},
    // Hand percussion: goblet drum and frame drum on Perc1, high sounds and jingles on Perc2.
    {60, Strip::Perc1, "DarbukaKa"},
    {63, Strip::Perc1, "FrameDrumDum"},
    {64, Strip::Perc1, "FrameDrumTek"},
    {54, Strip::Perc2, "Tambourine"},
    {58, Strip::Perc2, "FingerCymbals"},
};

constexpr int noteLayoutSize = sizeof(noteLayout) / sizeof(noteLayout[0]);

}  // namespace content
