#include "TavrineAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TavrineAudioProcessor();
}
