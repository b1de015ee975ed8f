/*
 * Draws a dimmed overlay with a centred card and turns clicks and keys into two callbacks, onClose
 * and onCopyText. The card is laid out in fixed units of 400 by 554; getCardScale and
 * getCardBounds map these to panel pixels, and both painting and button placement go through them,
 * so the drawn card and the child buttons stay aligned at any size. The panel neither hides itself
 * nor touches the clipboard: the owner does both through the callbacks.
 */
#include "DonationPanel.h"

#include "BinaryData.h"
#include "DonationDetails.h"
#include "meter/WindowSize.h"
#include "theme/MeterFont.h"
#include "theme/MeterPalette.h"

namespace
{
constexpr float cardWidth = 400.0f;
constexpr float cardHeight = 554.0f;

const juce::String copyAccountText { "Copy account" };

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

struct CardBox
{
    float x, y, width, height;
};

void drawCardText (juce::Graphics& g, const juce::String& text, CardBox box,
                   float height, int style, juce::Colour colour)
{
    g.setFont (makeMeterFont (height, style));
    g.setColour (colour);
    g.drawText (text, juce::Rectangle<float> (box.x, box.y, box.width, box.height),
                juce::Justification::centredLeft, true);
}

/** A rectangle in card units, placed in panel pixels and rounded. */
juce::Rectangle<int> placeOnCard (juce::Point<float> cardOrigin, float scale, CardBox box)
{
    // Position and size are rounded separately: at scale 0.9 a width of 62 gives 55.8 and so 56
    // pixels.
    return { juce::roundToInt (cardOrigin.x + box.x * scale),
             juce::roundToInt (cardOrigin.y + box.y * scale),
             juce::roundToInt (box.width * scale),
             juce::roundToInt (box.height * scale) };
}
} // namespace

DonationPanel::DonationPanel()
    : DonationPanel (BinaryData::donatebankqr_png, (size_t) BinaryData::donatebankqr_pngSize)
{
}

DonationPanel::DonationPanel (const void* qrPngData, size_t qrPngSize)
    : closeButton ("Close"), copyButton (copyAccountText)
{
    setComponentID ("zevo.donation-panel");
    setTitle (utf8 ("Ủng hộ ZEVO"));
    setDescription (utf8 ("Nếu plugin này hữu ích với bạn, bạn có thể ủng hộ ZEVO để tiếp tục phát triển "
                          "những công cụ miễn phí cho cộng đồng. Hoàn toàn tự nguyện. "
                          "Cảm ơn bạn đã đồng hành cùng ZEVO!"));
    setWantsKeyboardFocus (true);

    // The image cache uses the address of the data as its key, so a second panel built on the same
    // memory can share the decoded image. Data that cannot be decoded gives an invalid image,
    // which paintQrCode checks for.
    qrImage = juce::ImageCache::getFromMemory (qrPngData, (int) qrPngSize);

    closeButton.setComponentID ("zevo.donation-close");
    copyButton.setComponentID ("zevo.donation-copy");
    closeButton.setTooltip ("Close donation details. You can also press Escape.");
    copyButton.setTooltip ("Copy the MB Bank account number, including the leading zero.");
    closeButton.onClick = [this] { requestClose(); };
    copyButton.onClick = [this] { copyAccountNumber(); };
    copyButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2357a4));

    for (auto* button : { &closeButton, &copyButton })
    {
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (button);
    }

    setVisible (false);
}

DonationPanel::~DonationPanel() = default;

void DonationPanel::show()
{
    // Undoes the "Copied" label left from an earlier opening.
    copyButton.setButtonText (copyAccountText);
    setVisible (true);
    toFront (true);

    // A component can take the focus only while it is on screen, and without the focus Escape does
    // not reach keyPressed.
    if (isShowing())
        grabKeyboardFocus();
}

float DonationPanel::getCardScale() const
{
    // With a design width of 1040, a panel 1040 wide gives 1.0, one of 832 gives 0.8 and is raised
    // to 0.9, and from 1560 on the scale stays at 1.5.
    return juce::jlimit (0.9f, 1.5f, (float) getWidth() / (float) WindowSize::designWidth);
}

juce::Rectangle<float> DonationPanel::getCardBounds() const
{
    const auto scale = getCardScale();
    const auto width = cardWidth * scale;
    const auto height = cardHeight * scale;
    return { (float) getWidth() * 0.5f - width * 0.5f, (float) getHeight() * 0.5f - height * 0.5f, width, height };
}

// Common end of the Close button, Escape and a click outside the card. Without a callback the
// overlay simply stays open.
void DonationPanel::requestClose()
{
    if (onClose != nullptr)
        onClose();
}

void DonationPanel::copyAccountNumber()
{
    // Returning here keeps the button from saying "Copied" when nobody received the number.
    if (onCopyText == nullptr)
        return;

    onCopyText (utf8 (donationAccountNumber));
    copyButton.setButtonText ("Copied");
}

void DonationPanel::mouseDown (const juce::MouseEvent& event)
{
    // Clicks on the two buttons go to the buttons themselves, so only those on the bare card or
    // the dimmed area arrive here. The position is in panel pixels, as the card bounds are.
    if (! getCardBounds().contains (event.position))
        requestClose();
}

bool DonationPanel::keyPressed (const juce::KeyPress& key)
{
    // Other keys are reported as unused, so that JUCE can offer them to the parent components.
    if (key != juce::KeyPress (juce::KeyPress::escapeKey))
        return false;

    requestClose();
    return true;
}

void DonationPanel::resized()
{
    const auto scale = getCardScale();
    const auto origin = getCardBounds().getPosition();

    // The right edge is at 314 + 62 = 376, leaving the same margin of 24 units as the left side of
    // the card.
    closeButton.setBounds (placeOnCard (origin, scale, { 314.0f, 20.0f, 62.0f, 28.0f }));
    copyButton.setBounds (placeOnCard (origin, scale, { 24.0f, 479.0f, 160.0f, 34.0f }));
}

void DonationPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xc2070b12));

    const auto card = getCardBounds();
    juce::Graphics::ScopedSaveState savedState (g);
    // Scaling comes first and the move second, so that card unit (0, 0) lands on the card's top
    // left pixel; the other way round the offset would be scaled too. The saved state removes the
    // transform afterwards.
    g.addTransform (juce::AffineTransform::scale (getCardScale()).translated (card.getX(), card.getY()));
    paintCard (g);
}

void DonationPanel::paintCard (juce::Graphics& g) const
{
    g.setColour (MeterPalette::panel);
    g.fillRoundedRectangle (0.0f, 0.0f, cardWidth, cardHeight, 14.0f);
    g.setColour (MeterPalette::borderLight);
    // The inset of half a unit keeps the whole one-unit outline inside the card.
    g.drawRoundedRectangle (0.5f, 0.5f, cardWidth - 1.0f, cardHeight - 1.0f, 14.0f, 1.0f);

    drawCardText (g, utf8 ("Ủng hộ ZEVO"), { 24, 18, 278, 32 }, 23.0f, juce::Font::bold, MeterPalette::text);
    drawCardText (g, utf8 ("Nếu plugin này hữu ích với bạn,"), { 24, 61, 352, 19 }, 14.0f, juce::Font::plain, MeterPalette::text);
    drawCardText (g, utf8 ("bạn có thể ủng hộ ZEVO để tiếp tục phát triển"), { 24, 81, 352, 19 }, 14.0f, juce::Font::plain, MeterPalette::textMuted);
    drawCardText (g, utf8 ("những công cụ miễn phí cho cộng đồng."), { 24, 101, 352, 19 }, 14.0f, juce::Font::plain, MeterPalette::textMuted);

    paintQrCode (g);

    drawCardText (g, "MB BANK", { 24, 392, 352, 21 }, 13.0f, juce::Font::bold, MeterPalette::accent);
    drawCardText (g, utf8 (donationAccountNumber), { 24, 416, 352, 30 }, 26.0f, juce::Font::bold, MeterPalette::text);
    drawCardText (g, utf8 (donationAccountHolder), { 24, 449, 352, 19 }, 14.0f, juce::Font::plain, MeterPalette::textMuted);
    // Sits beside the copy button, which ends at 184; both are centred on y = 496.
    drawCardText (g, utf8 ("Hoàn toàn tự nguyện"), { 202, 484, 174, 24 }, 12.0f, juce::Font::plain, MeterPalette::textMuted);
    drawCardText (g, utf8 ("Cảm ơn bạn đã đồng hành cùng ZEVO!"), { 24, 526, 352, 18 }, 12.0f, juce::Font::plain, MeterPalette::accent);
}

void DonationPanel::paintQrCode (juce::Graphics& g) const
{
    g.setColour (juce::Colours::white);
    // The plate is centred, (400 - 248) / 2 = 76, and leaves a white rim of 4 units around the
    // code.
    g.fillRoundedRectangle (76.0f, 130.0f, 248.0f, 248.0f, 10.0f);

    if (qrImage.isValid())
    {
        // Low quality means nearest neighbour in JUCE, which keeps the edges of the code's squares
        // hard instead of blurring them.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageWithin (qrImage, 80, 134, 240, 240, juce::RectanglePlacement::centred, false);
    }
    else
    {
        drawCardText (g, "QR unavailable", { 113, 240, 174, 26 }, 17.0f, juce::Font::plain, juce::Colours::black);
    }
}
