// The host's transport reaching the meter through JUCE's VST3 and LV2 hosting:
// a hosted instance that follows a play head must show what a fresh instance
// without one shows after being fed only the audio that counts. The windows
// are compared on screen (the suite runs under Xvfb), since the readings
// cross to the host in no other way.

#include "EachFormat.h"
#include "TestPlayHead.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int hostBlock = 512;

struct Segment
{
    bool playing;
    double seconds;
    float amplitude;
};

juce::AudioBuffer<float> toneOf (const Segment& segment, int channels)
{
    const auto frames = (int) std::lround (segment.seconds * rate);
    juce::AudioBuffer<float> tone (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int f = 0; f < frames; ++f)
            tone.setSample (c, f, segment.amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * f / rate));
    return tone;
}

/** A hosted instance, prepared as a host prepares it. */
struct HostedMeter
{
    HostedMeter (PluginBundle::Format format, bool resetOnPlayStart, bool measureOnlyWhilePlaying)
        : plugin (PluginBundle::instantiate (format, rate, hostBlock))
    {
        if (plugin == nullptr)
            return;

        auto settings = PluginBundle::settingsOf (*plugin);
        settings->setAttribute ("resetOnPlayStart", resetOnPlayStart ? 1 : 0);
        settings->setAttribute ("measureOnlyWhilePlaying", measureOnlyWhilePlaying ? 1 : 0);
        PluginBundle::restoreSettings (*plugin, *settings);
        plugin->prepareToPlay (rate, hostBlock);
    }

    ~HostedMeter()
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    /** Plays the segments with the host's transport following them, or without a play head. */
    void play (const std::vector<Segment>& segments, bool withPlayHead)
    {
        plugin->setPlayHead (withPlayHead ? &playHead : nullptr);
        const auto channels = plugin->getTotalNumInputChannels();
        juce::MidiBuffer midi;

        for (const auto& segment : segments)
        {
            playHead.setPlaying (segment.playing);
            const auto tone = toneOf (segment, channels);

            for (int start = 0; start < tone.getNumSamples(); start += hostBlock)
            {
                juce::AudioBuffer<float> block (channels, std::min (hostBlock, tone.getNumSamples() - start));
                for (int c = 0; c < channels; ++c)
                    block.copyFrom (c, 0, tone, c, start, block.getNumSamples());
                plugin->processBlock (block, midi);
            }
        }
    }

    /** The window's pixels as the screen shows them, once it has refreshed.
        JUCE's LV2 hosting now and then never maps the plug-in's window; it is
        then closed and opened again. */
    std::vector<unsigned long> windowPixels()
    {
        for (int opening = 0; opening < 4; ++opening)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            if (editor == nullptr)
                return {};

            editor->setTopLeftPosition (40, 40);
            editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            editor->setVisible (true);
            auto pixels = settledPixels (editor->getScreenBounds());
            plugin->editorBeingDeleted (editor.get());
            editor.reset();

            if (! pixels.empty())
                return pixels;
        }

        return {};
    }

    /** The window once it shows the meter's many colours and two looks in a
        row agree. */
    static std::vector<unsigned long> settledPixels (juce::Rectangle<int> area)
    {
        constexpr size_t minimumColours = 100;
        std::vector<unsigned long> last;

        for (int look = 0; look < 20; ++look)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
            auto pixels = screenPixels (area);
            const auto painted = std::set<unsigned long> (pixels.begin(), pixels.end()).size() > minimumColours;

            if (painted && pixels == last)
                return pixels;

            last = std::move (pixels);
        }

        return {};
    }

    static std::vector<unsigned long> screenPixels (juce::Rectangle<int> area)
    {
        std::vector<unsigned long> pixels;
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return pixels;

        XSync (display, False);
        if (auto* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                     (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
        {
            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                    pixels.push_back (XGetPixel (image, x, y));
            XDestroyImage (image);
        }

        XCloseDisplay (display);
        return pixels;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    TestPlayHead playHead;
};

/** How many pixels two looks at a window differ in, all of them when one is missing. */
size_t differingPixels (const std::vector<unsigned long>& a, const std::vector<unsigned long>& b)
{
    if (a.empty() || a.size() != b.size())
        return std::max (a.size(), b.size());

    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count;
}

/** A reading or a duration that differs changes hundreds of pixels; a window
    repainted piece by piece may differ from one painted at once in a few
    antialiased edge pixels where the pieces meet. */
constexpr size_t sameReadingsTolerance = 16;
constexpr size_t otherReadingsAtLeast = 500;

/** The window of a hosted meter after it played the session, next to the
    windows of fresh meters fed without a transport. */
struct Comparison
{
    std::vector<unsigned long> session, passAlone, everything;
};

Comparison compare (PluginBundle::Format format, bool resetOnPlayStart, bool measureOnlyWhilePlaying,
                    const std::vector<Segment>& session, const std::vector<Segment>& counted)
{
    // All three live until the end: the plug-in's framework stays up between its windows.
    HostedMeter followingTheTransport (format, resetOnPlayStart, measureOnlyWhilePlaying);
    HostedMeter fedThePassAlone (format, resetOnPlayStart, measureOnlyWhilePlaying);
    HostedMeter fedEverything (format, resetOnPlayStart, measureOnlyWhilePlaying);

    if (followingTheTransport.plugin == nullptr || fedThePassAlone.plugin == nullptr || fedEverything.plugin == nullptr)
        return {};

    followingTheTransport.play (session, true);
    fedThePassAlone.play (counted, false);
    fedEverything.play (session, false);
    return { followingTheTransport.windowPixels(), fedThePassAlone.windowPixels(), fedEverything.windowPixels() };
}

const Segment loudPass { true, 2.0, 0.5f };
const Segment loudWhileStopped { false, 1.0, 0.5f };
const Segment quietPass { true, 2.0, 0.03f };
} // namespace

// The surround LV2 plug-ins follow the transport through the same client and
// processor as the stereo one; their windows, with six or eight level rows
// still falling when they are looked at, cannot be compared pixel for pixel
// within the tolerance above.
const PluginBundle::Format transportFormats[] { PluginBundle::Format::vst3, PluginBundle::Format::lv2,
                                                PluginBundle::Format::lv2Mono };

using HostedTransport = EachFormat;
INSTANTIATE_TEST_SUITE_P (Formats, HostedTransport, ::testing::ValuesIn (transportFormats), EachFormat::testName);

TEST_P (HostedTransport, PlayStartShowsThePassAlone)
{
    const auto windows = compare (format(), true, false, { loudPass, loudWhileStopped, quietPass }, { quietPass });
    ASSERT_FALSE (windows.session.empty());
    EXPECT_LE (differingPixels (windows.session, windows.passAlone), sameReadingsTolerance) << "the window shows the last pass alone";
    EXPECT_GE (differingPixels (windows.session, windows.everything), otherReadingsAtLeast) << "without a transport the meter counts everything";
}

TEST_P (HostedTransport, StoppedAudioIsLeftOutWhenMeasuringOnlyWhilePlaying)
{
    const auto windows = compare (format(), false, true, { quietPass, loudWhileStopped, quietPass }, { quietPass, quietPass });
    ASSERT_FALSE (windows.session.empty());
    EXPECT_LE (differingPixels (windows.session, windows.passAlone), sameReadingsTolerance) << "both passes, without the audio between them";
    EXPECT_GE (differingPixels (windows.session, windows.everything), otherReadingsAtLeast) << "without a transport the stopped audio counts";
}
