#pragma once

#include "engine/Voicing.h"

// The engine's settings for one block, filled from the 11 parameters by the
// processor and read by the engine and the editor. TYPE and LAYERS must
// already lie in 0..2; the engine clamps the amounts and TUNE itself.
struct CorvelleSettings
{
    float thump = kolt::voicing::defaultThump;  // 0..1, level of the sub under kicks
    float snap = kolt::voicing::defaultSnap;  // 0..1, level and length of the snare burst
    float punch = kolt::voicing::defaultPunch;  // 0..1, transient lift
    float tuneHz = kolt::voicing::defaultTuneHz;  // 40..80, pitch of the sub
    int type = 1;  // 0 Acoustic, 1 Hip-Hop, 2 Electronic
    int layers = 0;  // 0 Auto, 1 Kick Only, 2 Snare Only
    bool layerSolo = false;  // only the added layers are heard
    float mix = kolt::voicing::defaultMix;  // 0..1, dry to processed
    float inputDb = 0.0f;  // -24..24
    float outputDb = 0.0f;  // -24..24
    bool bypass = false;
};
