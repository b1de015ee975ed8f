/*
 * Drives the donation panel without a window: handlers are called directly, and the results are
 * read back from callbacks, child bounds, texts and rendered pixels. The panel only asks to be
 * closed and hands text out, so what happens next is up to the callbacks, which may also be unset.
 * Buttons are found by component ID. The embedded QR image is examined first as raw PNG bytes and
 * then as drawn, next to panels given no usable image.
 */
#include "BinaryData.h"
#include "DonationDetails.h"
#include "donation/DonationPanel.h"
#include "theme/MeterLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// A missing child and a child that is no button both leave the dynamic_cast as null, and the
// exception then fails the calling test before the pointer is dereferenced.
juce::Button& findButton (juce::Component& parent, const juce::String& componentId)
{
    auto* button = dynamic_cast<juce::Button*> (parent.findChildWithID (componentId));

    if (button == nullptr)
        throw std::runtime_error ("no button " + componentId.toStdString());

    return *button;
}

// Builds a press that has not moved: mouse-down position and time equal those of the event. The
// panel is the event component, so the position counts from its top left corner.
juce::MouseEvent clickAt (DonationPanel& panel, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &panel, &panel, now, position, now, 1, false };
}

/** A panel at the editor's default size whose callbacks count what they get. */
struct OpenPanel
{
    // The callbacks capture this object's address, so it must not be copied or moved while the
    // panel can still call them. They are set before show(), so nothing reported from then on goes
    // uncounted.
    explicit OpenPanel (DonationPanel& p) : panel (p)
    {
        panel.setSize (1040, 680);
        panel.onClose = [this] { ++closeRequests; };
        panel.onCopyText = [this] (const juce::String& text) { copied.add (text); };
        panel.show();
    }

    DonationPanel& panel;
    int closeRequests = 0;
    juce::StringArray copied;
};

struct DarkPixels
{
    int insideTextBox = 0;
    int elsewhereOnPlate = 0;
};

/** Counts near-black pixels on the white plate of a 1040 x 680 panel
    (card at 320, 63), separately for the box of "QR unavailable". */
DarkPixels countDarkPixelsOnPlate (DonationPanel& panel)
{
    MeterLookAndFeel lookAndFeel;
    // The panel has no parent here to take a look and feel from, so it borrows this one. It must
    // give it back before the function returns, because the panel outlives the local object.
    panel.setLookAndFeel (&lookAndFeel);
    panel.setSize (1040, 680);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    panel.setLookAndFeel (nullptr);

    const juce::Rectangle<int> plate (320 + 80, 63 + 134, 240, 240);
    const juce::Rectangle<int> textBox (320 + 113, 63 + 240, 174, 26);
    DarkPixels counts;

    // Brightness is the largest of red, green and blue, so below 0.25 means that no channel
    // exceeds 63 of 255. The conditional yields the counter itself, and the increment acts on
    // whichever was picked.
    for (int y = plate.getY(); y < plate.getBottom(); ++y)
        for (int x = plate.getX(); x < plate.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() < 0.25f)
                ++(textBox.contains (x, y) ? counts.insideTextBox : counts.elsewhereOnPlate);

    return counts;
}

// PNG stores numbers with the highest byte first: 00 00 01 68 gives 0x168, or 360. The casts come
// before the shifts because a byte would otherwise promote to a signed int, too small for a top
// byte of 128 or more. Four bytes must be readable.
std::uint32_t readBigEndian (const unsigned char* bytes)
{
    return (std::uint32_t) bytes[0] << 24 | (std::uint32_t) bytes[1] << 16 | (std::uint32_t) bytes[2] << 8 | bytes[3];
}
} // namespace

TEST (DonationPanel, CardScalesWithTheWidthAndCentres)
{
    struct Case
    {
        int width, height;
        float scale;
        juce::Rectangle<float> card;
        juce::Rectangle<int> closeButton, copyButton;
    };

    // In these rows the scale is width / 1040 held between 0.9 and 1.5, and the height only
    // centres the card. At 936 x 612 the scale is 0.9 and the card 498.6 high, so its y is (612 -
    // 498.6) / 2 = 56.7. Widths of 600 and 2400 would give 0.58 and 2.31 and are held at the
    // limits.
    const Case cases[] = {
        { 1040, 680, 1.0f, { 320.0f, 63.0f, 400.0f, 554.0f }, { 634, 83, 62, 28 }, { 344, 542, 160, 34 } },
        { 936, 612, 0.9f, { 288.0f, 56.7f, 360.0f, 498.6f }, { 571, 75, 56, 25 }, { 310, 488, 144, 31 } },
        // 124.5 and 813.0: a half rounds to the even neighbour.
        { 1560, 1020, 1.5f, { 480.0f, 94.5f, 600.0f, 831.0f }, { 951, 124, 93, 42 }, { 516, 813, 240, 51 } },
        { 600, 700, 0.9f, { 120.0f, 100.7f, 360.0f, 498.6f }, { 403, 119, 56, 25 }, { 142, 532, 144, 31 } },
        { 2400, 1000, 1.5f, { 900.0f, 84.5f, 600.0f, 831.0f }, { 1371, 114, 93, 42 }, { 936, 803, 240, 51 } },
    };

    DonationPanel panel;

    for (const auto& c : cases)
    {
        panel.setSize (c.width, c.height);
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));

        EXPECT_FLOAT_EQ (panel.getCardScale(), c.scale);
        const auto card = panel.getCardBounds();
        EXPECT_NEAR (card.getX(), c.card.getX(), 1.0e-3f);
        EXPECT_NEAR (card.getY(), c.card.getY(), 1.0e-3f);
        EXPECT_NEAR (card.getWidth(), c.card.getWidth(), 1.0e-3f);
        EXPECT_NEAR (card.getHeight(), c.card.getHeight(), 1.0e-3f);
        EXPECT_EQ (findButton (panel, "zevo.donation-close").getBounds(), c.closeButton);
        EXPECT_EQ (findButton (panel, "zevo.donation-copy").getBounds(), c.copyButton);
    }
}

TEST (DonationPanel, StartsHiddenWithItsTextsAndControls)
{
    DonationPanel panel;

    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (panel.getWantsKeyboardFocus());
    EXPECT_EQ (panel.getComponentID(), "zevo.donation-panel");
    // Read as UTF-8 the title has eleven characters, "Ủ" and "ộ" among them.
    EXPECT_EQ (panel.getTitle().length(), 11);
    EXPECT_EQ (panel.getTitle(), juce::String (juce::CharPointer_UTF8 ("\xe1\xbb\xa6ng h\xe1\xbb\x99 ZEVO")));
    EXPECT_TRUE (panel.getDescription().startsWith (juce::String (juce::CharPointer_UTF8 ("N\xe1\xba\xbfu plugin n\xc3\xa0y"))));
    EXPECT_TRUE (panel.getDescription().endsWith ("ZEVO!"));

    auto& close = findButton (panel, "zevo.donation-close");
    auto& copy = findButton (panel, "zevo.donation-copy");
    EXPECT_EQ (close.getButtonText(), "Close");
    EXPECT_EQ (copy.getButtonText(), "Copy account");
    EXPECT_EQ (close.getTooltip(), "Close donation details. You can also press Escape.");
    EXPECT_EQ (copy.getTooltip(), "Copy the MB Bank account number, including the leading zero.");
    EXPECT_EQ (copy.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff2357a4u);
    EXPECT_FALSE (close.isColourSpecified (juce::TextButton::buttonColourId));

    // isVisible() reads the button's own flag, so it is true here although the hidden panel keeps
    // both buttons off the screen.
    for (auto* button : { &close, &copy })
    {
        EXPECT_TRUE (button->isVisible());
        EXPECT_EQ (button->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }
}

TEST (DonationPanel, CloseButtonEscapeAndClicksOutsideTheCardAskToClose)
{
    DonationPanel panel;
    OpenPanel open (panel);
    EXPECT_TRUE (panel.isVisible());

    findButton (panel, "zevo.donation-close").onClick();
    EXPECT_EQ (open.closeRequests, 1);

    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (open.closeRequests, 2);

    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('w', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (open.closeRequests, 2);

    // The card spans (320, 63) to (720, 617): left and top edges inside, right and bottom outside.
    const std::pair<juce::Point<float>, bool> clicks[] = {
        { { 10.0f, 10.0f }, true },     { { 319.9f, 300.0f }, true },  { { 720.0f, 300.0f }, true },
        { { 500.0f, 617.0f }, true },   { { 500.0f, 62.9f }, true },   { { 320.0f, 63.0f }, false },
        { { 500.0f, 300.0f }, false },  { { 719.9f, 616.9f }, false },
    };

    for (const auto& [position, closes] : clicks)
    {
        const auto before = open.closeRequests;
        panel.mouseDown (clickAt (panel, position));
        EXPECT_EQ (open.closeRequests - before, closes ? 1 : 0) << position.toString();
    }
}

TEST (DonationPanel, CloseRequestsWithoutAHandlerDoNothing)
{
    DonationPanel panel;
    panel.setSize (1040, 680);
    panel.show();

    // onClose is empty here, and calling an empty std::function throws, so the panel has to check
    // it on all three ways to close. Escape still counts as handled, and the panel stays visible
    // because hiding is left to the handler.
    findButton (panel, "zevo.donation-close").onClick();
    panel.mouseDown (clickAt (panel, { 5.0f, 5.0f }));
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (panel.isVisible());
}

TEST (DonationPanel, CopyHandsOverTheAccountNumberWithItsLeadingZero)
{
    DonationPanel panel;
    OpenPanel open (panel);
    auto& copy = findButton (panel, "zevo.donation-copy");

    copy.onClick();
    ASSERT_EQ (open.copied.size(), 1);
    EXPECT_EQ (open.copied[0], juce::String (donationAccountNumber));
    EXPECT_EQ (copy.getButtonText(), "Copied");

    copy.onClick();
    EXPECT_EQ (open.copied.size(), 2);
    EXPECT_EQ (copy.getButtonText(), "Copied");

    // Showing the panel again resets the button text without copying anything, so the count stays
    // at 2.
    panel.show();
    EXPECT_EQ (copy.getButtonText(), "Copy account");
    EXPECT_EQ (open.copied.size(), 2);
}

TEST (DonationPanel, CopyWithoutAHandlerKeepsTheButtonText)
{
    DonationPanel panel;
    auto& copy = findButton (panel, "zevo.donation-copy");

    copy.onClick();
    EXPECT_EQ (copy.getButtonText(), "Copy account");
}

TEST (DonationPanel, EmbeddedQrImageIsA360PixelRgbPngInOneDataChunk)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (BinaryData::donatebankqr_png);
    const auto size = (size_t) BinaryData::donatebankqr_pngSize;
    const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    ASSERT_GT (size, sizeof (signature));
    ASSERT_TRUE (std::equal (std::begin (signature), std::end (signature), bytes));

    juce::StringArray chunks;

    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so 12 bytes
    // beyond its data. IEND carries no data, so the condition must accept exactly 12 remaining
    // bytes or the last chunk would go unlisted.
    for (size_t offset = sizeof (signature); offset + 12 <= size;)
    {
        const auto length = readBigEndian (bytes + offset);
        const auto type = juce::String (reinterpret_cast<const char*> (bytes + offset + 4), 4);
        chunks.add (type);

        if (type == "IHDR")
        {
            // The data follows the length and type. Width and height fill bytes 0 to 7; bytes 10
            // and 11, the compression and filter methods, are not examined.
            const auto* header = bytes + offset + 8;
            EXPECT_EQ (readBigEndian (header), 360u);
            EXPECT_EQ (readBigEndian (header + 4), 360u);
            EXPECT_EQ (header[8], 8) << "bit depth";
            EXPECT_EQ (header[9], 2) << "colour type RGB";
            EXPECT_EQ (header[12], 0) << "interlace";
        }

        offset += 12 + length;
        EXPECT_LE (offset, size);
    }

    EXPECT_EQ (chunks.joinIntoString (" "), "IHDR IDAT IEND");

    const auto image = juce::ImageCache::getFromMemory (bytes, (int) size);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 360);
    EXPECT_EQ (image.getHeight(), 360);
}

TEST (DonationPanel, DrawsTheCodeOrSaysItIsUnavailable)
{
    DonationPanel withCode;
    const auto code = countDarkPixelsOnPlate (withCode);
    // Without the text box the plate has 57600 - 4524 = 53076 pixels, so a little under a tenth of
    // them must be dark.
    EXPECT_GT (code.elsewhereOnPlate, 5000);

    // Bytes that no image format claims. (A PNG signature followed by broken
    // chunks is not among them: the system libpng that Debian's JUCE uses
    // cannot recover from such data, so the embedded image is checked above.)
    const char garbage[] = "not an image at all";
    const std::pair<const void*, size_t> unusable[] = { { nullptr, 0 }, { garbage, sizeof (garbage) } };

    for (const auto& [data, size] : unusable)
    {
        DonationPanel withoutCode (data, size);
        const auto text = countDarkPixelsOnPlate (withoutCode);
        // Not one dark pixel may fall outside the box, so neither a partly drawn code nor
        // misplaced text would pass.
        EXPECT_EQ (text.elsewhereOnPlate, 0) << size << " bytes";
        EXPECT_GT (text.insideTextBox, 50) << size << " bytes";
    }
}
