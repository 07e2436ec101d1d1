#pragma once

// One set of proportions for a knob of any diameter, size and finish, shared
// by the painter and the text placement so that both agree on every radius.

#include "kit/Records.h"

namespace glimrakit
{
struct KnobGeometry
{
    float diameter = 0;
    float arcRadius = 0;
    float trackWidth = 0;
    float arcWidth = 0;
    float glowWidth = 0;
    float bodyRadius = 0;
    float pointerFrom = 0;  // fractions of bodyRadius
    float pointerTo = 0;
    float pointerWidth = 0;
    float dotRadius = 0;
    float shadowMargin = 0;  // how far the drop shadow reaches past the body
    float windowRadius = 0;

    static KnobGeometry make (Finish finish, float diameter, KnobSize size);
};
}  // namespace glimrakit
