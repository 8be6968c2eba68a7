// Fill, line and box of the I420 class with their kernel instances.
#include "zt_z2i_draw_specialised.h"

template struct ztg2d::SpecialisedDraw<ztg2dFormatI420>;
