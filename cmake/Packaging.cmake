# What `cmake --install` puts where, and the Debian package CPack makes of it
# (scripts/package.sh). Relative to the prefix, /usr in the package:
#   lib/vst3, lib/lv2     the plug-in bundles, in the folders hosts scan
#   bin                   zevo-measure and zevo-loudness-meter, the standalone app
#   share/applications, share/icons    the app's desktop entry and icon
#   share/man/man1        zevo-measure's man page, made by help2man from its --help, and the app's
#   share/bash-completion/completions    its completion
#   share/doc/<package>   copyright and changelog
# Every rule names a target, not a file in the build tree, so it follows the
# targets wherever their sources live.

set(ZEVO_PACKAGE_NAME zevo-loudness-meter)
set(ZEVO_PACKAGE_MAINTAINER "ZEVO Productions <packages@zevo.invalid>" CACHE STRING
    "Maintainer field of the Debian package: a name and an e-mail address")

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(zevo_packaging_dir "${PROJECT_SOURCE_DIR}/packaging")
set(zevo_packaging_build_dir "${PROJECT_BINARY_DIR}/packaging")

# The plug-in bundles, whole, as the build laid them out.
foreach(format_and_folder "VST3;lib/vst3" "LV2;lib/lv2")
    list(GET format_and_folder 0 format)
    list(GET format_and_folder 1 folder)
    get_target_property(bundle ZEVOLoudnessMeter_${format} JUCE_PLUGIN_ARTEFACT_FILE)
    install(DIRECTORY "${bundle}" DESTINATION "${folder}")
endforeach()

install(TARGETS zevo-measure RUNTIME DESTINATION bin)

# The standalone app, with its desktop entry and icon.
install(TARGETS ZEVOLoudnessMeter_Standalone RUNTIME DESTINATION bin)
install(FILES "${zevo_packaging_dir}/${ZEVO_PACKAGE_NAME}.desktop" DESTINATION share/applications)
install(FILES "${zevo_packaging_dir}/${ZEVO_PACKAGE_NAME}.svg" DESTINATION share/icons/hicolor/scalable/apps)

# The man page is zevo-measure's own --help, so the two cannot differ; the sed
# script only gives it a man page's sections.
find_program(ZEVO_HELP2MAN help2man REQUIRED)
set(ZEVO_MAN_PAGE "${zevo_packaging_build_dir}/zevo-measure.1")
add_custom_command(OUTPUT "${ZEVO_MAN_PAGE}" "${ZEVO_MAN_PAGE}.gz"
    COMMAND "${ZEVO_HELP2MAN}" --no-info --section 1 --version-string "${PROJECT_VERSION}"
        --name "measure the loudness of audio files with the ZEVO Loudness Meter (EBU R128)"
        --include "${zevo_packaging_dir}/zevo-measure.h2m"
        --output "${ZEVO_MAN_PAGE}" "$<TARGET_FILE:zevo-measure>"
    COMMAND sed -i -f "${zevo_packaging_dir}/zevo-measure-man-page.sed" "${ZEVO_MAN_PAGE}"
    COMMAND gzip -9nkf "${ZEVO_MAN_PAGE}"
    DEPENDS zevo-measure "${zevo_packaging_dir}/zevo-measure.h2m" "${zevo_packaging_dir}/zevo-measure-man-page.sed"
    COMMENT "Writing zevo-measure's man page from its --help"
    VERBATIM)

# The app's man page: what it does and where it keeps its settings.
configure_file("${zevo_packaging_dir}/zevo-loudness-meter.1.in" "${zevo_packaging_build_dir}/zevo-loudness-meter.1" @ONLY)
set(ZEVO_APP_MAN_PAGE "${zevo_packaging_build_dir}/zevo-loudness-meter.1.gz")
add_custom_command(OUTPUT "${ZEVO_APP_MAN_PAGE}"
    COMMAND gzip -9nkf "${zevo_packaging_build_dir}/zevo-loudness-meter.1"
    DEPENDS "${zevo_packaging_build_dir}/zevo-loudness-meter.1"
    VERBATIM)

set(zevo_changelog "${zevo_packaging_build_dir}/changelog.gz")
add_custom_command(OUTPUT "${zevo_changelog}"
    COMMAND gzip -9nc "${zevo_packaging_dir}/changelog" > "${zevo_changelog}"
    DEPENDS "${zevo_packaging_dir}/changelog"
    VERBATIM)

add_custom_target(zevo_packaging_files ALL DEPENDS "${ZEVO_MAN_PAGE}.gz" "${ZEVO_APP_MAN_PAGE}" "${zevo_changelog}")

install(FILES "${ZEVO_MAN_PAGE}.gz" "${ZEVO_APP_MAN_PAGE}" DESTINATION share/man/man1)
install(FILES "${zevo_packaging_dir}/zevo-measure.bash-completion"
    DESTINATION share/bash-completion/completions RENAME zevo-measure)
install(FILES "${zevo_packaging_dir}/copyright" "${zevo_changelog}" DESTINATION share/doc/${ZEVO_PACKAGE_NAME})

# `cmake --install --strip` and the package strip every program and plug-in
# module installed above, those copied with their bundles included.
install(CODE "set(zevo_strip \"${CMAKE_STRIP}\")")
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
            set(installed "$ENV{DESTDIR}${installed}")
            file(READ "${installed}" magic LIMIT 4 HEX)
            if(magic STREQUAL "7f454c46" AND NOT IS_SYMLINK "${installed}")
                execute_process(COMMAND "${zevo_strip}" --strip-unneeded --remove-section=.comment
                    --remove-section=.note "${installed}" COMMAND_ERROR_IS_FATAL ANY)
            endif()
        endforeach()
    endif()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZEVO_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "ZEVO Productions")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "loudness meter plug-in (VST3, LV2), standalone app and command-line tool")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
ZEVO Loudness Meter measures loudness as ITU-R BS.1770 and EBU R128 define
it: momentary, short-term and integrated loudness, loudness range and true
peak, for mono, stereo, 5.0, 5.1, 7.0 and 7.1 and the immersive beds 5.1.2,
5.1.4, 7.1.2, 7.1.4 and 9.1.6, heights included.
.
This package holds the VST3 plug-in, the LV2 bundle with its stereo, mono,
5.1, 7.1 and 7.1.4 plug-ins, the standalone app zevo-loudness-meter, which
meters a live input through JACK, PipeWire or ALSA, and zevo-measure, which
runs the plug-in's own code over audio and video files, checks them against
delivery profiles and corrects their loudness.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZEVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps. It cannot see the fonts: the window and
# zevo-measure's --png set their text in DejaVu Sans, which JUCE finds through
# fontconfig's fonts.conf; without them a picture has no text.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig-config, fonts-dejavu-core, fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
