/*
 * Paints the meter window off screen and saves it as a PNG. A measurement result is first turned
 * into the frame the window would show at its end; a component built from that frame lays out the
 * controls and is then painted into an image. The component lives only for the one snapshot, so
 * its levels are taken in once, on construction.
 */
#include "MeterPicture.h"

#include "analysis/SpeakerLayout.h"
#include "editor/LevelBars.h"
#include "editor/MeterCanvas.h"
#include "editor/MeterControls.h"
#include "meter/WindowSize.h"
#include "theme/MeterLookAndFeel.h"

#include <algorithm>

namespace
{
    /** The last minute of the measurement's history, as the window's graphs show it. */
    HistoryPoints latestPoints (const std::vector<HistoryPoint>& history)
    {
        HistoryPoints points;
        // The full number of steps, even when only the latest of them fit in the points.
        points.written = (std::uint64_t) history.size();
        points.count = (int) std::min (history.size(), (size_t) HistoryPoints::capacity);

        // A history longer than the capacity loses its oldest steps; a shorter one starts at 0.
        const auto first = history.size() - (size_t) points.count;

        for (size_t i = 0; i < (size_t) points.count; ++i)
        {
            points.momentary[i] = history[first + i].momentaryLufs;
            points.shortTerm[i] = history[first + i].shortTermLufs;
        }

        return points;
    }

    /** What the window shows at the end of the measurement. */
    MeterFrame frameOf (const MeasurementResult& result, const DeliveryTarget* delivery)
    {
        MeterFrame frame;
        frame.readings = result.snapshot;
        frame.history = latestPoints (result.history);
        frame.status.analysisFailed = result.analysisFailed;
        frame.status.droppedFrames = result.droppedFrames;
        frame.status.invalidSamples = result.invalidSamples;

        // Speakers without known positions are shown as the window shows it before playback: stereo.
        if (! result.speakers.getChannelSet().isDisabled())
            frame.inputLayout = result.speakers.getChannelSet();

        // Without a delivery target the frame keeps its default target and peak limit.
        if (delivery != nullptr)
        {
            frame.settings.target = delivery->targetLufs;
            frame.settings.peakLimit = delivery->ceilingDbtp;
        }

        return frame;
    }

    /** The window's face, without a window: the painted meter, the controls
        and the resize corner, as the plug-in's window composes them. */
    class MeterFace : public juce::Component
    {
    public:
        MeterFace (const MeterFrame& frameToShow, int width)
            : frame (frameToShow)
        {
            setLookAndFeel (&lookAndFeel);
            controls.addTo (*this);
            addAndMakeVisible (resizeCorner);
            resizeCorner.setAlwaysOnTop (true);

            controls.show (frame.settings, frame.status.paused);
            // Painting reads the levels from the bars, so they have to take in the readings before
            // the snapshot.
            bars.follow (frame.readings, frame.history.generation);
            // Setting the size calls resized(), which places the controls, so it follows their
            // being added.
            setSize (width, WindowSize::heightForWidth (width));
        }

        ~MeterFace() override
        {
            // The component must let go of the look and feel before that member is destroyed.
            setLookAndFeel (nullptr);
        }

        void paint (juce::Graphics& g) override
        {
            canvas.paint (g, frame, bars.getLevels(), frame.settings.graphWindow, getWidth(), getHeight());
        }

        void resized() override
        {
            constexpr int cornerSize = 18;
            controls.layOut (getWidth(), getHeight());
            resizeCorner.setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
        }

    private:
        MeterLookAndFeel lookAndFeel;
        MeterCanvas canvas;
        MeterControls controls;
        juce::ResizableCornerComponent resizeCorner { this, nullptr };
        const MeterFrame frame;
        LevelBars bars;
    };
}

juce::Image renderMeterPicture (const MeasurementResult& result, int width, const DeliveryTarget* delivery)
{
    MeterFace face (frameOf (result, delivery), width);
    return face.createComponentSnapshot (face.getLocalBounds());
}

bool writeMeterPicture (const MeasurementResult& result, const juce::File& file, int width, const DeliveryTarget* delivery)
{
    const auto picture = renderMeterPicture (result, width, delivery);

    // FileOutputStream appends to an existing file, so an old picture is removed first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, stream);
}
