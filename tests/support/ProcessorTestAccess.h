#pragma once

#include "engine/TavrineAudioProcessor.h"

/*  The processor's inner parts that tests check: the units' inputs, the output stage's state
    and the once-per-block steps. The processor declares this its friend; nothing else
    reaches them.

        TavrineAudioProcessorTestAccess internals (processor);
        EXPECT_FLOAT_EQ (internals.smoothVolume.getTargetValue(), -24.0f);
*/
struct TavrineAudioProcessorTestAccess
{
    explicit TavrineAudioProcessorTestAccess (TavrineAudioProcessor& p)
        : processor (p),
          rawParams (p.rawParams),
          fuzzUnit (p.fuzzUnit),
          tremoloUnit (p.tremoloUnit),
          turntableUnit (p.turntableUnit),
          smoothLowPass (p.smoothLowPass),
          smoothVolume (p.smoothVolume),
          dryMix (p.dryMix),
          lowPassCeiling (p.lowPassCeiling),
          hostBpm (p.hostBpm)
    {
    }

    void updateParameters (bool reset)                          { processor.updateParameters (reset); }
    void readPlayHead()                                         { processor.readPlayHead(); }
    float echoTimeMsFor (double secondsPerBeat) const noexcept  { return processor.echoTimeMsFor (secondsPerBeat); }

    TavrineAudioProcessor& processor;

    const decltype (TavrineAudioProcessor::rawParams)& rawParams;
    FuzzUnit& fuzzUnit;
    TremoloUnit& tremoloUnit;
    TurntableUnit& turntableUnit;
    const decltype (TavrineAudioProcessor::smoothLowPass)& smoothLowPass;
    const decltype (TavrineAudioProcessor::smoothVolume)& smoothVolume;
    const decltype (TavrineAudioProcessor::dryMix)& dryMix;
    const float& lowPassCeiling;
    const double& hostBpm;
};
