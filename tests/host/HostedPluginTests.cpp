// Drives the plug-in through JUCE's VST3 hosting, as a DAW would.

#include "PluginBundle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

/** Noise with the values a broken source can send: NaN, infinities, denormals. */
juce::AudioBuffer<float> hostileSignal (int channels, int frames)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    juce::Random random (42);
    for (int c = 0; c < channels; ++c)
        for (int f = 0; f < frames; ++f)
            buffer.setSample (c, f, random.nextFloat() * 2.0f - 1.0f);

    buffer.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (0, 4, std::numeric_limits<float>::infinity());
    buffer.setSample (channels - 1, 5, -std::numeric_limits<float>::infinity());
    buffer.setSample (channels - 1, 6, std::numeric_limits<float>::denorm_min());
    return buffer;
}

bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}
} // namespace

TEST (HostedPlugin, ScannerListsOneAnalyzerEffect)
{
    const auto description = PluginBundle::describe();
    EXPECT_EQ (description.name, "ZEVO Loudness Meter");
    EXPECT_EQ (description.manufacturerName, "ZEVO Productions");
    EXPECT_EQ (description.version, "0.1.3");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_TRUE (description.category.contains ("Analyzer")) << description.category;
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST (HostedPlugin, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    auto plugin = PluginBundle::instantiate();
    ASSERT_NE (plugin, nullptr);

    using Set = juce::AudioChannelSet;
    const struct
    {
        Set input, output;
        bool accepted;
    } cases[] {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.input.getDescription() + " -> " + c.output.getDescription()).toStdString());
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layoutOf (c.input, c.output)), c.accepted);
    }
}

TEST (HostedPlugin, HostSeesBypassOnlyNoLatencyNoTailNoMidi)
{
    auto plugin = PluginBundle::instantiate();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    ASSERT_EQ (plugin->getParameters().size(), 1);
    EXPECT_EQ (plugin->getParameters()[0], plugin->getBypassParameter());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());

    plugin->releaseResources();
}

TEST (HostedPlugin, AudioComesBackBitExactInRealTimeAndOffline)
{
    constexpr int preparedBlockSize = 512;

    for (const auto& set : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
    {
        for (const bool offline : { false, true })
        {
            SCOPED_TRACE (set.getDescription().toStdString() + (offline ? " offline" : " real-time"));
            auto plugin = PluginBundle::instantiate();
            ASSERT_NE (plugin, nullptr);
            ASSERT_TRUE (plugin->setBusesLayout (layoutOf (set, set)));
            plugin->setNonRealtime (offline);
            plugin->prepareToPlay (48000.0, preparedBlockSize);

            for (const int blockSize : { 1, 17, 256, preparedBlockSize })
            {
                const auto original = hostileSignal (set.size(), blockSize);
                auto buffer = original;
                juce::MidiBuffer midi;
                plugin->processBlock (buffer, midi);
                EXPECT_TRUE (bitIdentical (buffer, original)) << "block of " << blockSize;
            }

            plugin->releaseResources();
        }
    }
}
