/* Writes the donation overlay's bank-transfer QR code as a 360 x 360 PNG
   (8-bit RGB, not interlaced, one IDAT chunk).

   The code holds a VietQR payload (EMVCo merchant-presented QR, NAPAS 247
   transfer to an account): bank BIN and account number, static, in VND.

   Usage: DonationQrWriter <output.png> <bank BIN> <account number> */

#include <png.h>
#include <qrencode.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum
{
    imageSize = 360,
    quietZoneModules = 4,
    maxPayload = 512
};

static int isDigits (const char* text)
{
    if (*text == '\0')
        return 0;

    for (; *text != '\0'; ++text)
        if (*text < '0' || *text > '9')
            return 0;

    return 1;
}

/* Appends one EMVCo data object: two-digit ID, two-digit length, value. */
static int appendField (char* payload, const char* id, const char* value)
{
    const size_t length = strlen (value);
    const size_t used = strlen (payload);

    if (length > 99 || used + 4 + length >= maxPayload)
        return 0;

    sprintf (payload + used, "%s%02zu%s", id, length, value);
    return 1;
}

/* CRC-16/CCITT-FALSE, as EMVCo requires for field 63. */
static unsigned crc16 (const char* text)
{
    unsigned crc = 0xffff;

    for (; *text != '\0'; ++text)
    {
        crc ^= (unsigned) (unsigned char) *text << 8;

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xffff : (crc << 1) & 0xffff;
    }

    return crc;
}

static int buildPayload (char* payload, const char* bankBin, const char* account)
{
    char beneficiary[maxPayload] = "";
    char merchantAccount[maxPayload] = "";

    payload[0] = '\0';

    if (! (appendField (beneficiary, "00", bankBin)
           && appendField (beneficiary, "01", account)
           && appendField (merchantAccount, "00", "A000000727")
           && appendField (merchantAccount, "01", beneficiary)
           && appendField (merchantAccount, "02", "QRIBFTTA")
           && appendField (payload, "00", "01")
           && appendField (payload, "01", "11")
           && appendField (payload, "38", merchantAccount)
           && appendField (payload, "53", "704")
           && appendField (payload, "58", "VN")))
        return 0;

    strcat (payload, "6304");
    sprintf (payload + strlen (payload), "%04X", crc16 (payload));
    return 1;
}

/* Black modules on white, scaled by a whole number of pixels and centred,
   with at least the standard four-module quiet zone. */
static int writePng (const char* path, const QRcode* code)
{
    const int scale = imageSize / (code->width + 2 * quietZoneModules);

    if (scale < 1)
        return 0;

    const int offset = (imageSize - scale * code->width) / 2;
    png_byte* pixels = malloc ((size_t) imageSize * imageSize * 3);
    png_bytep rows[imageSize];

    if (pixels == NULL)
        return 0;

    for (int y = 0; y < imageSize; ++y)
    {
        rows[y] = pixels + (size_t) y * imageSize * 3;

        for (int x = 0; x < imageSize; ++x)
        {
            const int mx = (x - offset) / scale, my = (y - offset) / scale;
            const int inside = x >= offset && y >= offset && mx < code->width && my < code->width;
            const int dark = inside && (code->data[my * code->width + mx] & 1);
            memset (rows[y] + x * 3, dark ? 0x00 : 0xff, 3);
        }
    }

    FILE* file = fopen (path, "wb");
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png ? png_create_info_struct (png) : NULL;
    int written = 0;

    if (file != NULL && info != NULL && setjmp (png_jmpbuf (png)) == 0)
    {
        png_init_io (png, file);
        /* A buffer larger than the compressed image keeps it in one IDAT chunk. */
        png_set_compression_buffer_size (png, (size_t) imageSize * imageSize * 3 + 1024);
        png_set_compression_level (png, 9);
        png_set_IHDR (png, info, imageSize, imageSize, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                      PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info (png, info);
        png_write_image (png, rows);
        png_write_end (png, NULL);
        written = 1;
    }

    png_destroy_write_struct (&png, &info);

    if (file != NULL && fclose (file) != 0)
        written = 0;

    free (pixels);
    return written;
}

int main (int argc, char** argv)
{
    if (argc != 4 || ! isDigits (argv[2]) || ! isDigits (argv[3]))
    {
        fprintf (stderr, "usage: %s <output.png> <bank BIN> <account number (digits)>\n", argv[0]);
        return 2;
    }

    char payload[maxPayload];

    if (! buildPayload (payload, argv[2], argv[3]))
    {
        fprintf (stderr, "%s: account details too long for a transfer code\n", argv[0]);
        return 1;
    }

    QRcode* code = QRcode_encodeString8bit (payload, 0, QR_ECLEVEL_M);

    if (code == NULL)
    {
        fprintf (stderr, "%s: cannot encode the transfer code\n", argv[0]);
        return 1;
    }

    const int ok = writePng (argv[1], code);
    QRcode_free (code);

    if (! ok)
    {
        fprintf (stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }

    printf ("%s\n", payload);
    return 0;
}
