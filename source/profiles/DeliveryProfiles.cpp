/*
 * Builds the fixed table of delivery profiles once and hands out a reference to it. Small helpers
 * create an entry from its common numbers and then adjust a copy, so a rule that is not set stays
 * empty and is not judged. The order of the table matters, since its head doubles as the target
 * menu.
 */
#include "DeliveryProfiles.h"

namespace
{
    DeliveryProfile profile (const char* name, float targetLufs, float toleranceLu, float ceilingDbtp, const char* source)
    {
        DeliveryProfile p;
        p.name = name;
        p.targetLufs = targetLufs;
        p.toleranceLu = toleranceLu;
        p.ceilingDbtp = ceilingDbtp;
        // Source texts can hold characters beyond ASCII, such as the ± of the live EBU entry, so
        // they are decoded as UTF-8.
        p.source = juce::String::fromUTF8 (source);
        return p;
    }

    // Menu entries share a tolerance of 1 LU and a ceiling of -1 dBTP, and are marked as having no
    // published tolerance.
    DeliveryProfile menuPreset (const char* name, float targetLufs, const char* menuText)
    {
        auto p = profile (name, targetLufs, 1.0f, -1.0f, "ZEVO Loudness Meter's target menu");
        p.menuText = menuText;
        p.tolerancePublished = false;
        return p;
    }

    DeliveryProfile withoutPublishedTolerance (DeliveryProfile p)
    {
        p.tolerancePublished = false;
        return p;
    }

    DeliveryProfile withMaxShortTerm (DeliveryProfile p, float maxShortTermLufs)
    {
        p.maxShortTermLufs = maxShortTermLufs;
        return p;
    }

    // The four menu presets must stay first and agree with menuCount. A range of allowed levels is
    // stored as its middle and half its width: -20 to -16 LUFS becomes -18 with a tolerance of 2.
    std::vector<DeliveryProfile> makeProfiles()
    {
        return {
            menuPreset ("music", -14.0f, "Music  /  -14 LUFS"),
            menuPreset ("voice", -16.0f, "Voice  /  -16 LUFS"),
            menuPreset ("broadcast", -23.0f, "Broadcast  /  -23 LUFS"),
            menuPreset ("loud", -9.0f, "Loud mix  /  -9 LUFS"),
            profile ("ebu-r128", -23.0f, 0.5f, -1.0f, "EBU R 128"),
            profile ("ebu-r128-live", -23.0f, 1.0f, -1.0f, "EBU R 128, live programmes where ±0.5 LU cannot be met"),
            withMaxShortTerm (profile ("ebu-r128-s1", -23.0f, 0.5f, -1.0f,
                                       "EBU R 128 s1, short-form programmes (spots, trailers)"), -18.0f),
            profile ("atsc-a85", -24.0f, 2.0f, -2.0f, "ATSC A/85"),
            profile ("apple-podcasts", -16.0f, 1.0f, -1.0f, "Apple Podcasts"),
            withoutPublishedTolerance (profile ("spotify", -14.0f, 1.0f, -1.0f, "Spotify's loudness normalisation")),
            withoutPublishedTolerance (profile ("youtube", -14.0f, 1.0f, -1.0f, "YouTube's playback normalisation")),
            withoutPublishedTolerance (profile ("amazon-music", -14.0f, 1.0f, -2.0f, "Amazon Music")),
            profile ("aes-streaming", -18.0f, 2.0f, -1.0f, "AES TD1004: -20 to -16 LUFS"),
        };
    }
}

const std::vector<DeliveryProfile>& DeliveryProfiles::builtIn()
{
    // Built on the first call, with initialisation that is thread-safe by the language; the
    // reference stays valid until the program ends.
    static const auto profiles = makeProfiles();
    return profiles;
}
