# Build-time content of the donation overlay: the account details and the QR
# code for a transfer to that account, generated from the same settings so
# that the code always matches the number shown.

set(ZEVO_DONATION_ACCOUNT_NUMBER "0000000000" CACHE STRING
    "Account number shown and copied by the donation overlay (digits only)")
set(ZEVO_DONATION_ACCOUNT_HOLDER "ZEVO PRODUCTIONS" CACHE STRING
    "Account holder shown under the number in the donation overlay")

# NAPAS bank identification number of MB Bank, the bank the overlay names.
set(ZEVO_DONATION_BANK_BIN "970422")

if(NOT ZEVO_DONATION_ACCOUNT_NUMBER MATCHES "^[0-9]+$")
    message(FATAL_ERROR "ZEVO_DONATION_ACCOUNT_NUMBER must consist of digits only")
endif()

if(ZEVO_DONATION_ACCOUNT_HOLDER MATCHES "[\n\r\t]")
    message(FATAL_ERROR "ZEVO_DONATION_ACCOUNT_HOLDER must be a single line")
endif()

string(REPLACE "\\" "\\\\" ZEVO_DONATION_ACCOUNT_HOLDER_ESCAPED "${ZEVO_DONATION_ACCOUNT_HOLDER}")
string(REPLACE "\"" "\\\"" ZEVO_DONATION_ACCOUNT_HOLDER_ESCAPED "${ZEVO_DONATION_ACCOUNT_HOLDER_ESCAPED}")

set(zevo_donation_dir "${CMAKE_CURRENT_BINARY_DIR}/donation")
configure_file(resources/DonationDetails.h.in "${zevo_donation_dir}/DonationDetails.h" @ONLY)

pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)

add_executable(DonationQrWriter resources/DonationQrWriter.c)
target_link_libraries(DonationQrWriter PRIVATE PkgConfig::QRENCODE PkgConfig::LIBPNG)

set(zevo_donation_qr "${zevo_donation_dir}/donate-bank-qr.png")

add_custom_command(OUTPUT "${zevo_donation_qr}"
    COMMAND DonationQrWriter "${zevo_donation_qr}" "${ZEVO_DONATION_BANK_BIN}" "${ZEVO_DONATION_ACCOUNT_NUMBER}"
    DEPENDS DonationQrWriter "${zevo_donation_dir}/DonationDetails.h"
    COMMENT "Generating the donation QR code"
    VERBATIM)

# The binary-data helper checks at configure time that its files exist; the
# build overwrites this empty stand-in before the image is embedded.
if(NOT EXISTS "${zevo_donation_qr}")
    file(TOUCH "${zevo_donation_qr}")
endif()

juce_add_binary_data(ZEVODonationAssets SOURCES "${zevo_donation_qr}")

# The binary-data step only watches its list of files; make it wait for, and
# follow, the generated image as well.
add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_ZEVODonationAssets/JuceLibraryCode/BinaryData1.cpp"
    APPEND DEPENDS "${zevo_donation_qr}")

target_include_directories(ZEVOLoudnessMeter PRIVATE "${zevo_donation_dir}")
target_link_libraries(ZEVOLoudnessMeter PRIVATE ZEVODonationAssets)
