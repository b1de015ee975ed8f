#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The optional overlay with bank-transfer details: darkens the whole window
    and shows a centred card with the QR code, the account number with a copy
    button and the account holder. Hidden until show() is called. */
class DonationPanel : public juce::Component
{
public:
    /** Shows the QR code embedded in the plug-in. */
    DonationPanel();

    /** Shows the QR code decoded from the given PNG data; data that cannot be
        decoded leaves the plate with "QR unavailable". */
    DonationPanel (const void* qrPngData, size_t qrPngSize);

    ~DonationPanel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    /** Opens the overlay in front of everything and takes the keyboard focus. */
    void show();

    /** Card units per pixel: the panel width over 1040, kept within 0.9 to 1.5. */
    float getCardScale() const;

    /** The card, centred in the panel, in panel pixels. */
    juce::Rectangle<float> getCardBounds() const;

    /** Called when the overlay asks to be closed (Close, Escape, a click outside the card). */
    std::function<void()> onClose;

    /** Called with the account number when the user asks to copy it. */
    std::function<void (const juce::String&)> onCopyText;

private:
    juce::Image qrImage;
    juce::TextButton closeButton;
    juce::TextButton copyButton;

    void requestClose();
    void copyAccountNumber();
    void paintCard (juce::Graphics&) const;
    void paintQrCode (juce::Graphics&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DonationPanel)
};
