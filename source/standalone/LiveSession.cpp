/*
 * Ties the processor, the device manager and the callback together and writes what must outlast
 * the app to the property set. Choosing a layout stores its name and restarts the callback, which
 * reads the name back through its chooser. Device changes arrive in changeListenerCallback(),
 * which stores the setup. A timer looks once a second for a device that has closed and tries to
 * open it again.
 */
#include "LiveSession.h"

#include "LiveInputLayout.h"

namespace
{
    const char* const deviceKey = "audioSetup";
    const char* const layoutKey = "layout";
    const char* const meterKey = "meterState";

    juce::String plural (int count, const char* one, const char* many)
    {
        return juce::String (count) + " " + (count == 1 ? one : many);
    }
}

// The chooser looks the name up at each device start instead of keeping a copy, so a layout stored
// later takes effect at the next start.
LiveSession::LiveSession (juce::PropertySet& settingsToKeep)
    : settings (settingsToKeep),
      callback (processor, [this] (int numInputs) { return LiveInputLayout::choose (numInputs, settings.getValue (layoutKey)); })
{
    // Done before a device opens, so the first audio is already metered with the restored
    // settings.
    restoreMeterState();

    const auto stored = settings.getXmlValue (deviceKey);
    // Asks for two inputs and no outputs; the final true lets JUCE fall back to a default device
    // when the stored one fails to open.
    openingError = deviceManager.initialise (2, 0, stored.get(), true);
    deviceManager.addAudioCallback (&callback);
    deviceManager.addChangeListener (this);
    startTimer (1000);
}

LiveSession::~LiveSession()
{
    stopTimer();
    deviceManager.removeChangeListener (this);
    // The callback member is destroyed before the device manager, so it has to be taken off here,
    // while both exist.
    deviceManager.removeAudioCallback (&callback);
    deviceManager.closeAudioDevice();
    storeMeterState();
}

juce::Array<juce::AudioChannelSet> LiveSession::getLayoutChoices() const
{
    return LiveInputLayout::choicesFor (countInputs());
}

void LiveSession::chooseLayout (const juce::AudioChannelSet& layout)
{
    // Must be stored before the callback is added again, because the chooser reads this value.
    settings.setValue (layoutKey, LiveInputLayout::nameOf (layout));

    // The callback takes the layout as the device starts again.
    deviceManager.removeAudioCallback (&callback);
    // With a device open, JUCE calls audioDeviceAboutToStart() from within this call, so
    // getLayout() is up to date on return.
    deviceManager.addAudioCallback (&callback);
}

juce::String LiveSession::describe() const
{
    auto* device = deviceManager.getCurrentAudioDevice();

    // Comes before the general message: after a loss, an error from the first opening would
    // mislead.
    if (device == nullptr && deviceLost)
        return "The audio device went away: metering again as soon as it is back.";

    if (device == nullptr)
        return "No audio device is open" + (openingError.isEmpty() ? juce::String() : " (" + openingError + ")")
             + ". Choose one under Audio Settings.";

    const auto inputs = countInputs();

    if (inputs == 0)
        return device->getName() + " is open with no inputs. Choose them under Audio Settings.";

    if (getLayout().isDisabled())
        return plural (inputs, "input", "inputs") + " make no layout the meter takes. Choose "
             + LiveInputLayout::countsThatMakeOne() + " under Audio Settings.";

    const auto outputs = device->getActiveOutputChannels().countNumberOfSetBits();
    return device->getTypeName() + ": " + device->getName() + ", " + plural (inputs, "input", "inputs") + " at "
         + juce::String (juce::roundToInt (device->getCurrentSampleRate())) + " Hz, "
         + (outputs == 0 ? juce::String ("nothing played") : "passed on to " + plural (outputs, "output", "outputs"));
}

void LiveSession::storeMeterState()
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    settings.setValue (meterKey, state.toBase64Encoding());
}

void LiveSession::restoreMeterState()
{
    juce::MemoryBlock state;

    // Text that does not decode, or decodes to nothing, leaves the processor with the settings it
    // was built with.
    if (state.fromBase64Encoding (settings.getValue (meterKey)) && state.getSize() > 0)
        processor.setStateInformation (state.getData(), (int) state.getSize());
}

void LiveSession::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // JUCE returns null as long as no setup was chosen explicitly, so a default device is not
    // stored as a choice.
    if (const auto chosen = deviceManager.createStateXml())
        settings.setValue (deviceKey, chosen.get());
}

void LiveSession::timerCallback()
{
    // A lost device still exists as an object but is no longer open; a null pointer here means
    // that none was in use.
    if (auto* device = deviceManager.getCurrentAudioDevice(); device != nullptr && ! device->isOpen())
    {
        lostSetup = deviceManager.getAudioDeviceSetup();
        deviceManager.closeAudioDevice();
        deviceLost = true;
        deviceManager.sendChangeMessage();
    }

    // If the user has opened another device in the meantime, that one is left alone.
    if (deviceLost && deviceManager.getCurrentAudioDevice() == nullptr)
        openLostDevice();
}

void LiveSession::openLostDevice()
{
    // The type works from its last scan, which may not list a device that has just come back.
    if (auto* type = deviceManager.getCurrentDeviceTypeObject())
        type->scanForDevices();

    // An error text keeps deviceLost set, and the next tick tries again. The false tells JUCE not
    // to treat this setup as the user's own choice.
    deviceLost = deviceManager.setAudioDeviceSetup (lostSetup, false).isNotEmpty();

    if (! deviceLost)
        deviceManager.sendChangeMessage();
}

int LiveSession::countInputs() const
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device == nullptr ? 0 : device->getActiveInputChannels().countNumberOfSetBits();
}
