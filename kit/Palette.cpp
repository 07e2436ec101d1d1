/*
 * Fills the two colour sets with fixed ARGB values and hands each out by const reference to a
 * function-local static, so callers share one object.
 */
#include "kit/Palette.h"

glimra::Palette::Palette()
    : black (0xff000000),
      surface (0xff1b1b1d),
      surfaceHover (0xff2a2a2e),
      edge (0xff2e2e33),
      text (0xfff4f4f4),
      textDim (0xffa9abb0),
      textOnLight (0xff000000),
      accent (0xff3d7bff),
      amber (0xffffb23d),
      popup (0xff121214),
      popupEdge (0xff34353a),
      separator (0xff2a2b30)
{
}

const glimra::Palette& glimra::palette()
{
    static const Palette instance;
    return instance;
}

// Haze alone is translucent: its leading 24 hex is alpha 36 of 255, about 14 %.
glimrakit::Inks::Inks()
    : light (0xfff4f4f5),
      dim (0xffa7a9b0),
      muted (0xff6c6e76),
      deep (0xff0c0d0f),
      charcoal (0xff1b1c20),
      graphite (0xff2a2c31),
      haze (0x24ffffff),
      darkInk (0xff0b0b0d)
{
}

const glimrakit::Inks& glimrakit::inks()
{
    static const Inks instance;
    return instance;
}
