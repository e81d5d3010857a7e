#pragma once

#include "engine/TurntableUnit.h"

#include <cmath>
#include <memory>

/** A deck prepared at the given rate and running at full speed at the given ratio, as the
    processor's reset leaves it (the shifter in the path only for a ratio away from 1). */
inline std::unique_ptr<TurntableUnit> makeRunningDeck (double sampleRate, float ratio)
{
    auto unit = std::make_unique<TurntableUnit>();
    unit->prepare (sampleRate);
    unit->targetRatio = ratio;
    unit->currentRatio = ratio;
    unit->shifterMix = std::abs (ratio - 1.0f) > 0.0005f ? 1.0f : 0.0f;
    unit->engaged = true;
    unit->motorSpeed = 1.0f;
    unit->brakeLag = 0.0;
    unit->restartFade = 0.0f;
    return unit;
}
