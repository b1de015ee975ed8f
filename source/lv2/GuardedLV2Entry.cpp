// The LV2 bundle's entry point. JUCE's LV2 client is compiled with its entry
// point renamed (cmake/LV2Bundle.cmake); this one hands the host the same
// plug-in, except that its state interface refuses a saved state whose text
// would make the client size a buffer from an unchecked number.
//
// JUCE stores the state as one string, "<byte count>.<base64 text>", and on
// restore allocates the byte count before decoding anything: a negative or
// huge count, which any damaged or hostile session can hold, throws out of the
// host's call or takes gigabytes. The plug-in's own state is a few hundred
// bytes, and the processor refuses anything above a mebibyte anyway.

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstring>

extern "C" const LV2_Descriptor* juceLv2Descriptor (uint32_t index);

namespace
{
constexpr size_t maxCountDigits = 7;

/** True unless the value reads as text with a '.' that is not preceded by a
    plain byte count of at most seven digits. Values without a '.', such as a
    program number, are left to the client. */
bool hasPlainByteCount (const void* value, size_t size)
{
    const auto* text = static_cast<const char*> (value);
    size_t digits = 0;

    for (size_t i = 0; i < size && text[i] != '\0'; ++i)
    {
        if (text[i] == '.')
            return digits > 0 && digits <= maxCountDigits;

        if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else
            digits = maxCountDigits + 1;
    }

    return true;
}

struct HostRetrieve
{
    LV2_State_Retrieve_Function retrieve;
    LV2_State_Handle handle;
};

const void* retrieveChecked (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    const auto& host = *static_cast<const HostRetrieve*> (handle);
    const auto* value = host.retrieve (host.handle, key, size, type, flags);
    return value != nullptr && hasPlainByteCount (value, *size) ? value : nullptr;
}

const LV2_State_Interface& clientStateInterface()
{
    return *static_cast<const LV2_State_Interface*> (juceLv2Descriptor (0)->extension_data (LV2_STATE__interface));
}

LV2_State_Status restoreChecked (LV2_Handle instance,
                                 LV2_State_Retrieve_Function retrieve,
                                 LV2_State_Handle handle,
                                 uint32_t flags,
                                 const LV2_Feature* const* features)
{
    HostRetrieve host { retrieve, handle };
    return clientStateInterface().restore (instance, retrieveChecked, &host, flags, features);
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface checkedState { clientStateInterface().save, restoreChecked };

    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &checkedState;

    return juceLv2Descriptor (0)->extension_data (uri);
}
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    const auto* client = juceLv2Descriptor (index);

    if (client == nullptr)
        return nullptr;

    static const LV2_Descriptor descriptor = [client]
    {
        auto checked = *client;
        checked.extension_data = extensionData;
        return checked;
    }();

    return &descriptor;
}
