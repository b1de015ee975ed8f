// Drives the plug-in through JUCE's VST3 and LV2 hosting, as a DAW would.

#include "EachFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Builds a layout with exactly one input bus and one output bus.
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
    // The fixed seed makes the noise the same on every run, so a failure can be repeated.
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

// Compares bytes, not values: NaN is unequal to itself under ==, and 0.0 equals -0.0, so a float
// comparison would fail on untouched NaNs and miss a changed sign of zero. The shapes are compared
// first because memcmp reads the same number of samples from both buffers.
bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

/** The VST3 plug-in agrees mono, stereo, 5.0, 5.1, 7.0, 7.1, 5.1.2, 5.1.4, 7.1.2,
    7.1.4 or 9.1.6 with its host; an
    LV2 plug-in has fixed ports, so each LV2 plug-in takes its one layout and
    nothing else. */
std::vector<juce::AudioChannelSet> offeredLayouts (PluginBundle::Format format)
{
    using Set = juce::AudioChannelSet;

    if (format == PluginBundle::Format::vst3)
        return { Set::mono(), Set::stereo(), Set::create5point0(), Set::create5point1(), Set::create7point0(), Set::create7point1(),
                 Set::create5point1point2(), Set::create5point1point4(), Set::create7point1point2(), Set::create7point1point4(),
                 Set::create9point1point6() };

    return { PluginBundle::openingLayoutOf (format) };
}

// Gives the expected answer for a layout in the current format: stereo, for instance, is true for
// VST3, but among the LV2 plug-ins only for one whose opening layout is stereo.
bool offers (PluginBundle::Format format, const juce::AudioChannelSet& set)
{
    // Kept in a local because offeredLayouts returns a new vector on each call, and begin and end
    // must come from the same one.
    const auto layouts = offeredLayouts (format);
    return std::find (layouts.begin(), layouts.end(), set) != layouts.end();
}
} // namespace

using HostedPlugin = EachFormat;
INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::ValuesIn (PluginBundle::allFormats), EachFormat::testName);

TEST_P (HostedPlugin, ScannerListsOneAnalyzerEffect)
{
    // The mono, 5.1 and 7.1 LV2 plug-ins are told apart by their names; the others open in stereo.
    const auto channels = PluginBundle::openingLayoutOf (format()).size();
    // The description is what a host's plug-in list shows. Input and output counts are both
    // checked against the opening layout, since the plug-in has the same layout on both sides.
    const auto description = PluginBundle::describe (format());
    EXPECT_EQ (description.name, PluginBundle::pluginNameOf (format()));
    EXPECT_EQ (description.manufacturerName, "ZEVO Productions");
    EXPECT_EQ (description.pluginFormatName, PluginBundle::formatNameOf (format()));
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, channels);
    EXPECT_EQ (description.numOutputChannels, channels);

    // LV2 hosts read no version text, and name the class in British spelling.
    const auto category = format() == PluginBundle::Format::vst3 ? "Fx|Analyzer" : "Analyser Plugin";
    EXPECT_EQ (description.category, category);
    if (format() == PluginBundle::Format::vst3)
        EXPECT_EQ (description.version, ZEVO_PROJECT_VERSION);
}

TEST_P (HostedPlugin, AcceptsOnlyTheMeasuredLayoutsWithTheSameLayoutInAndOut)
{
    auto plugin = PluginBundle::instantiate (format());
    ASSERT_NE (plugin, nullptr);

    using Set = juce::AudioChannelSet;
    // The first eleven rows pair a layout with itself and take their answer from offers, so one
    // table serves every format. The remaining rows are refused in all formats: some differ
    // between input and output, the others match but are not measured. Sixteen discrete channels
    // are as many as 9.1.6 has, so that row shows that the channel count alone does not decide.
    const struct
    {
        Set input, output;
        bool accepted;
    } cases[] {
        { Set::mono(), Set::mono(), offers (format(), Set::mono()) },
        { Set::stereo(), Set::stereo(), offers (format(), Set::stereo()) },
        { Set::create5point0(), Set::create5point0(), offers (format(), Set::create5point0()) },
        { Set::create5point1(), Set::create5point1(), offers (format(), Set::create5point1()) },
        { Set::create7point0(), Set::create7point0(), offers (format(), Set::create7point0()) },
        { Set::create7point1(), Set::create7point1(), offers (format(), Set::create7point1()) },
        { Set::create5point1point2(), Set::create5point1point2(), offers (format(), Set::create5point1point2()) },
        { Set::create5point1point4(), Set::create5point1point4(), offers (format(), Set::create5point1point4()) },
        { Set::create7point1point2(), Set::create7point1point2(), offers (format(), Set::create7point1point2()) },
        { Set::create7point1point4(), Set::create7point1point4(), offers (format(), Set::create7point1point4()) },
        { Set::create9point1point6(), Set::create9point1point6(), offers (format(), Set::create9point1point6()) },
        { Set::create7point1point4(), Set::create7point1point2(), false },
        { Set::create7point1point6(), Set::create7point1point6(), false },
        { Set::create7point0point2(), Set::create7point0point2(), false },
        { Set::discreteChannels (16), Set::discreteChannels (16), false },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::stereo(), false },
        { Set::create7point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::create6point1(), Set::create6point1(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.input.getDescription() + " -> " + c.output.getDescription()).toStdString());
        // This only asks about a layout, so one unprepared instance can answer for all the rows.
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layoutOf (c.input, c.output)), c.accepted);
    }
}

TEST_P (HostedPlugin, HostSeesBypassOnlyNoLatencyNoTailNoMidi)
{
    auto plugin = PluginBundle::instantiate (format());
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    // An assertion rather than an expectation, because the next line indexes the first parameter
    // and must not run on an empty list. That line compares pointers: the single parameter has to
    // be the very object the host gets as bypass.
    ASSERT_EQ (plugin->getParameters().size(), 1);
    EXPECT_EQ (plugin->getParameters()[0], plugin->getBypassParameter());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());

    plugin->releaseResources();
}

TEST_P (HostedPlugin, AudioComesBackBitExactInRealTimeAndOffline)
{
    constexpr int preparedBlockSize = 512;

    // Each pairing of layout and mode gets a fresh instance, so nothing carries over from the one
    // before. VST3 offers eleven layouts and so makes 22 instances; an LV2 plug-in has one layout
    // and makes two.
    for (const auto& set : offeredLayouts (format()))
    {
        for (const bool offline : { false, true })
        {
            SCOPED_TRACE (set.getDescription().toStdString() + (offline ? " offline" : " real-time"));
            auto plugin = PluginBundle::instantiate (format());
            ASSERT_NE (plugin, nullptr);
            // The layout and the offline flag are set before prepareToPlay, so the plug-in
            // prepares with both already known. The assertion stops the test if the layout is
            // refused, since the buffers below are sized for it.
            ASSERT_TRUE (plugin->setBusesLayout (layoutOf (set, set)));
            plugin->setNonRealtime (offline);
            plugin->prepareToPlay (48000.0, preparedBlockSize);

            // A host may send blocks shorter than the size it prepared, but not longer, so the
            // sizes stop at 512. All four go through the same instance without preparing it again,
            // as happens when a host varies its block length.
            for (const int blockSize : { 1, 17, 256, preparedBlockSize })
            {
                const auto original = hostileSignal (set.size(), blockSize);
                // processBlock works in place, so the input is kept in original and the plug-in
                // gets a copy. Any sample it rewrites, even one it merely cleans of NaN, makes the
                // two differ.
                auto buffer = original;
                juce::MidiBuffer midi;
                plugin->processBlock (buffer, midi);
                EXPECT_TRUE (bitIdentical (buffer, original)) << "block of " << blockSize;
            }

            plugin->releaseResources();
        }
    }
}
