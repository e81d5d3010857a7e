#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "Parameters.h"
#include "PresetManager.h"
#include "FuzzUnit.h"
#include "TremoloUnit.h"
#include "EchoUnit.h"
#include "ReverbUnit.h"
#include "WearUnit.h"
#include "TurntableUnit.h"
#include "ToneTiltUnit.h"

#include <array>
#include <atomic>
#include <map>
#include <string>
#include <vector>

/** The plug-in's audio processor: the 37 parameters, the effect chain fuzz, tremolo, echo,
    reverb, wear, turntable and tone tilt, and the output stage (high-pass, low-pass, volume
    and the crossfade to a copy of the input delayed by the reported latency).

    Construction, destruction, the editor and the state calls run on the message thread;
    prepareToPlay, releaseResources and processBlock run on the audio thread. The only data the
    two share are the parameters' atomic plain values. */
class TavrineAudioProcessor final : public juce::AudioProcessor
{
public:
    TavrineAudioProcessor();
    ~TavrineAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The host's own bypass (added by the VST3 wrapper) outputs the input delayed by the
        reported latency, exactly as the stopped deck's dry path does, so switching it moves
        nothing in time. */
    using AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    //==============================================================================
    /** Lock-free read of a parameter's plain value; id must be one of the 37 parameter IDs.
        A non-finite stored value (a host may send one) reads as the parameter's default, so
        it can never reach a filter, delay line or smoother. Any thread; never allocates. */
    float getRawParam (const char* id) const noexcept;

    /** Maps the parameters to the inputs of the tremolo, echo, reverb, wear and turntable
        units; with reset set, every value is applied without a ramp. Audio thread, once per
        block, and from prepareToPlay. */
    void updateParameters (bool reset);

    /** Reads tempo, song position and transport state from the host's play head. Audio thread. */
    void readPlayHead();

    /** The echo time in ms that the echo unit gets: the synced note length at the given beat
        length (not limited to the parameter's range), or "echoTime". Audio thread. */
    float echoTimeMsFor (double secondsPerBeat) const noexcept;

    //==============================================================================
    // The members below are public so that the editor (the tree) and the tests (the units'
    // inputs and the output stage's state) can reach them. The audio thread is their only
    // writer after construction.
    juce::AudioProcessorValueTreeState apvts;

    /** The preset list, the current preset and its modified state; message thread only.
        Built after the tree, whose parameters it lists and snapshots. */
    PresetManager presetManager { apvts };

    /** Each parameter's ID mapped to its atomic plain value; built by the constructor and
        only read afterwards, so the audio thread searches it without a lock. */
    std::map<std::string, std::atomic<float>*, std::less<>> rawParams;

    FuzzUnit fuzzUnit;
    TremoloUnit tremoloUnit;
    EchoUnit echoUnit;
    ReverbUnit reverbUnit;
    WearUnit wearUnit;
    TurntableUnit turntableUnit;
    ToneTiltUnit toneTiltUnit;

    juce::SmoothedValue<float> smoothFuzz, smoothFuzzType, smoothFuzzBlend, smoothFuzzTone, smoothFuzzOctave;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> smoothLowPass, smoothHighPass;
    juce::SmoothedValue<float> smoothVolume, smoothTone;
    juce::SmoothedValue<float> dryMix;          // 0 = processed signal, 1 = latency-aligned dry input

    juce::dsp::StateVariableTPTFilter<float> lowPassFilter, highPassFilter;
    float lowPassCeiling = 20000.0f;            // Hz; keeps both filters' cutoffs below Nyquist at low rates

    juce::AudioBuffer<float> dryBuffer;         // this block's dry input, delayed by the latency
    std::array<std::vector<float>, 2> dryDelay; // one ring per channel, latency + 1 samples long
    int dryDelayLength = 0;                     // 0 until prepared
    int dryWritePos = 0;

    double hostBpm = 120.0;                     // last tempo the host gave, clamped to 20..400
    double ppqPosition = 0.0;                   // song position in quarter notes at the block start
    double currentSampleRate = 44100.0;
    bool hostPlaying = false;
    bool hasPpq = false;
    bool resetPending = true;                   // next block applies every parameter without ramps

    int preparedBlockSize = 0;                  // largest block the units were prepared for

    /** Lets tests stand in for a unit's latency: when zero or more, prepareToPlay reports
        this many samples instead of the fuzz's latency. */
    int latencyOverrideForTests = -1;

private:
    /** Plain default of each parameter, the stand-in for a non-finite stored value. */
    std::map<std::string, float, std::less<>> parameterDefaults;

    void processChunk (juce::AudioBuffer<float>& buffer, bool readsPlayHead);
    void delayDry (const float* const* input, float* const* output, int numChannels, int numSamples) noexcept;
    /** High-pass, low-pass, volume and the crossfade to the delayed dry signal, in place. */
    void runOutputStage (float* const* channels, const float* const* dry, int numChannels, int numSamples) noexcept;
    void clearUnusedOutputs (juce::AudioBuffer<float>& buffer) const;
    void setFuzzTargets (bool snap);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavrineAudioProcessor)
};
