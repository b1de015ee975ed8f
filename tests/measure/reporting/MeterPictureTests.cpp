/*
 * Renders a made-up measurement to an image and judges it by its pixels: single points for the
 * status dot, side meter and history, and the whole area against a snapshot of the plug-in window
 * set up with the same readings. The remaining tests follow the picture outwards, to the PNG file,
 * the command-line options and a run of the built tool. The helpers share one picture size, and
 * the sampled points are given in design-canvas units that are scaled to it.
 */
#include "command/MeasureArguments.h"
#include "editor/LoudnessEditor.h"
#include "processor/ZEVOLoudnessProcessor.h"
#include "reporting/MeterPicture.h"
#include "theme/MeterPalette.h"

#include <gtest/gtest.h>

namespace
{
    // The height follows from the width and the 1040 by 680 design canvas: 1200 * 680 / 1040 =
    // 784.6, rounded to 785. Change both constants together, or the size checks and the scaling in
    // pixelAt no longer match the picture.
    constexpr int pictureWidth = 1200;
    constexpr int pictureHeight = 785;

    /** A mono measurement of 70 s whose last points lie 4 LU above the default target. */
    MeasurementResult loudMonoMeasurement()
    {
        MeasurementResult result;
        result.outcome = MeasurementResult::Outcome::measured;
        result.sampleRate = 48000.0;
        result.channels = 1;
        result.snapshot.momentaryLufs = -10.0f;
        result.snapshot.shortTermLufs = -10.0f;
        result.snapshot.integratedLufs = -11.0f;
        result.snapshot.measuredSeconds = 70.0;
        result.snapshot.valid = true;

        // One point per tenth of a second, stamped at its end: 0.1 s for the first and 70.0 s for
        // the last, which agrees with measuredSeconds.
        for (int k = 0; k < 700; ++k)
            result.history.push_back ({ (k + 1) / 10.0, -10.0f, -10.0f });

        result.historyCount = result.history.size();
        return result;
    }

    /** A design-canvas point in the picture. */
    juce::Colour pixelAt (const juce::Image& picture, float x, float y)
    {
        // Both axes are scaled apart and rounded to the nearest pixel: the point (751, 34) becomes
        // (867, 39) in a 1200 by 785 picture.
        return picture.getPixelAt (juce::roundToInt (x * pictureWidth / 1040.0f), juce::roundToInt (y * pictureHeight / 680.0f));
    }

    // Compares two channels instead of naming a colour, so the check holds for any shade in which
    // red outweighs blue.
    bool isReddish (juce::Colour c) { return c.getRed() > c.getBlue(); }
}

TEST (MeterPicture, ShowsTheMeasurementInTheWindowAtTheGivenWidth)
{
    auto result = loudMonoMeasurement();
    auto picture = renderMeterPicture (result, pictureWidth);

    ASSERT_EQ (picture.getWidth(), pictureWidth);
    ASSERT_EQ (picture.getHeight(), pictureHeight);
    EXPECT_EQ (pixelAt (picture, 751, 34), MeterPalette::accentLight) << "status dot: monitoring";
    EXPECT_EQ (pixelAt (picture, 71, 195), MeterPalette::warning) << "momentary side meter above the target";
    EXPECT_TRUE (isReddish (pixelAt (picture, 460, 192))) << "history above the target";

    // The same readings are drawn again, so the invalid samples alone account for the dot's change
    // of colour.
    result.invalidSamples = 3;
    picture = renderMeterPicture (result, pictureWidth);
    EXPECT_EQ (pixelAt (picture, 751, 34), MeterPalette::warning) << "status dot: check input";
}

TEST (MeterPicture, IsThePictureOfTheWindowShowingTheSameMeter)
{
    // Six and twelve channels, so the comparison covers two different sets of channel meters.
    for (const auto& set : { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create7point1point4() })
    {
        SCOPED_TRACE (set.getDescription());
        auto result = loudMonoMeasurement();
        result.channels = set.size();
        result.speakers = SpeakerLayout::of (set);
        // Two channels get peaks of their own, the fourth and the last, so a picture with channels
        // swapped or left out would differ from the window.
        result.snapshot.samplePeakDbfs[3] = -4.5f;
        result.snapshot.samplePeakDbfs[(size_t) set.size() - 1] = -9.0f;
        result.snapshot.truePeakMaxDbtp = -0.5f;
        result.invalidSamples = 2;
        DeliveryTarget broadcast;
        broadcast.targetLufs = -23.0f;
        broadcast.ceilingDbtp = -2.0f;

        // The window on a processor that holds what the measurement ended with.
        ZEVOLoudnessProcessor processor;
        // The same set goes in and out. The layout, readings, history and settings are all in
        // place before the window is built and its snapshot taken.
        ASSERT_TRUE (processor.setBusesLayout ({ { set }, { set } }));
        processor.setRateAndBufferSizeDetails (result.sampleRate, 512);
        processor.getReadings().set (result.snapshot);
        processor.getStatus().addInvalidSamples (result.invalidSamples);
        // The points go in oldest first and without their times, so their order alone carries the
        // time axis.
        for (const auto& point : result.history)
            processor.getHistory().append ({ point.momentaryLufs, point.shortTermLufs, point.truePeakDbtp });

        auto& settings = processor.getSettings();
        settings.setTarget (broadcast.targetLufs);
        settings.setPeakLimit (broadcast.ceilingDbtp);
        settings.setEditorWidth (pictureWidth);
        LoudnessEditor window (processor, processor);
        const auto shown = window.createComponentSnapshot (window.getLocalBounds());

        const auto picture = renderMeterPicture (result, pictureWidth, &broadcast);
        // Equal bounds come first, because the pixel loop compares the two images place by place.
        ASSERT_EQ (picture.getBounds(), shown.getBounds());
        // Counting gives one failure with the number of differing pixels, where an expectation per
        // pixel could print up to 942,000 of them.
        int differing = 0;
        for (int y = 0; y < pictureHeight; ++y)
            for (int x = 0; x < pictureWidth; ++x)
                differing += picture.getPixelAt (x, y) != shown.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
    }
}

TEST (MeterPicture, ShowsTheTargetAndCeilingOfTheCheck)
{
    const auto result = loudMonoMeasurement();
    DeliveryTarget loudMix;
    // The momentary reading of -10 lies above -14 but below -9, so the same measurement changes
    // colour by its target alone.
    loudMix.targetLufs = -9.0f;

    EXPECT_EQ (pixelAt (renderMeterPicture (result, pictureWidth), 71, 195), MeterPalette::warning) << "above the menu's -14";
    EXPECT_NE (pixelAt (renderMeterPicture (result, pictureWidth, &loudMix), 71, 195), MeterPalette::warning) << "below -9";

    DeliveryTarget lowerCeiling;
    lowerCeiling.ceilingDbtp = -2.0f;
    const auto atDefault = renderMeterPicture (result, pictureWidth);
    const auto atLowerCeiling = renderMeterPicture (result, pictureWidth, &lowerCeiling);
    int differing = 0;
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            differing += atDefault.getPixelAt (x, y) != atLowerCeiling.getPixelAt (x, y) ? 1 : 0;
    // Any difference is enough here; the test does not look at where in the picture it lies.
    EXPECT_GT (differing, 0) << "the ceiling menu shows -2.0 dBTP";
}

TEST (MeterPicture, WritesAPngFile)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zevo-meter", ".png");

    ASSERT_TRUE (writeMeterPicture (loudMonoMeasurement(), file, pictureWidth));
    const auto loaded = juce::ImageFileFormat::loadFrom (file);
    // Deleted once loaded and before the sizes are checked, so a wrong size leaves no file behind.
    // An image that failed to load has width 0 and fails those checks too.
    file.deleteFile();

    EXPECT_EQ (loaded.getWidth(), pictureWidth);
    EXPECT_EQ (loaded.getHeight(), pictureHeight);

    EXPECT_FALSE (writeMeterPicture (loudMonoMeasurement(), juce::File ("/nonexistent-folder/meter.png"), pictureWidth));
}

TEST (MeasureArguments, PictureOptionsTakeAFileAndAWindowWidth)
{
    MeasureArguments defaults;
    ASSERT_TRUE (defaults.parse ({ "a.wav" }));
    EXPECT_TRUE (defaults.picturePath.isEmpty());
    // The default is the width of the design canvas, at which one canvas unit is one pixel.
    EXPECT_EQ (defaults.pictureWidth, 1040);

    MeasureArguments picture;
    ASSERT_TRUE (picture.parse ({ "--png", "meter.png", "--width", "1560", "a.wav" }));
    EXPECT_EQ (picture.picturePath, "meter.png");
    EXPECT_EQ (picture.pictureWidth, 1560);
    EXPECT_EQ (picture.files, juce::StringArray ("a.wav"));

    // A missing value, an empty one, a width that is no number, and widths out of range. 1560 is
    // accepted above, so 1561 is the first width too large.
    const juce::StringArray rejected[] {
        { "--png" },
        { "--png", "" },
        { "--width" },
        { "--width", "935" },
        { "--width", "1561" },
        { "--width", "wide" },
    };

    for (const auto& arguments : rejected)
    {
        // A new parser for each case, so an error text left by an earlier one cannot satisfy the
        // check.
        MeasureArguments parsed;
        EXPECT_FALSE (parsed.parse (arguments)) << arguments.joinIntoString (" ");
        EXPECT_TRUE (parsed.getError().isNotEmpty());
    }
}

TEST (MeterPicture, ToolWritesThePictureAfterMeasuring)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zevo-measure", ".png");

    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start (juce::StringArray { ZEVO_MEASURE_PATH, "--png", file.getFullPathName(), "--width", "1200" }));
    // Reading blocks until the tool closes its output, which keeps a full pipe from stalling it.
    // The 30 s limit below therefore starts only after the output has ended.
    tool.readAllProcessOutput();
    ASSERT_TRUE (tool.waitForProcessToFinish (30000));
    EXPECT_EQ (tool.getExitCode(), 0u);

    const auto loaded = juce::ImageFileFormat::loadFrom (file);
    file.deleteFile();
    EXPECT_EQ (loaded.getWidth(), pictureWidth);
    EXPECT_EQ (loaded.getHeight(), pictureHeight);
}
