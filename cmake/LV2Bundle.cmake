# The LV2 bundle's Turtle files are written after linking, by JUCE's helper
# loading the plug-in. Two things in its dsp.ttl are mended afterwards:
# - with no company web site or e-mail JUCE writes both as <>, which resolves
#   to the Turtle file's own address, so hosts would show the bundle's dsp.ttl
#   as the author's homepage and e-mail: those two statements are dropped (the
#   VST3 factory keeps its empty url and e-mail);
# - JUCE declares every effect a plain lv2:Plugin; the meter is declared an
#   lv2:AnalyserPlugin, so hosts file it with the analysers as VST3 hosts do
#   under Fx|Analyzer.
add_custom_command(TARGET ZEVOLoudnessMeter_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}"
        "-Dturtle=$<TARGET_FILE_DIR:ZEVOLoudnessMeter_LV2>/dsp.ttl"
        -P "${CMAKE_CURRENT_LIST_DIR}/MendLV2Description.cmake"
    VERBATIM)

# The bundle's entry point checks saved states before JUCE's LV2 client reads
# them (source/lv2/GuardedLV2Entry.cpp); the client's own entry point is
# renamed, so hosts find that one.
set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
        source/lv2/LayoutLV2Client.cpp
    PROPERTIES COMPILE_DEFINITIONS lv2_descriptor=juceLv2Descriptor)
target_sources(ZEVOLoudnessMeter_LV2 PRIVATE source/lv2/GuardedLV2Entry.cpp)

# The mono, 5.1, 7.1 and 7.1.4 plug-ins, in the same bundle. LV2 ports are fixed, so
# the layouts LV2 hosts get are LV2 plug-ins of their own: the stereo one
# above, and for each further layout JUCE's LV2 client compiled once more with
# its own URI, name and channel set in and out (source/lv2/LayoutLV2Client.cpp),
# linking the same shared code. Each is set up as JUCE sets up its own LV2
# target, without a second juce_add_plugin, which would compile every JUCE
# module once more. (The VST3 plug-in also takes 5.0, 7.0, 5.1.2, 5.1.4, 7.1.2
# and 9.1.6; LV2 hosts get the layouts with an LFE, and of the beds the common one.)
#
# JUCE's helper names the Turtle files it writes manifest.ttl, dsp.ttl and
# ui.ttl, beside the module it is given: for each further plug-in it writes them
# in a folder of its own, through a link to the module. The description is
# mended as the stereo one is, its files take names of their own in the bundle
# (dsp-<suffix>.ttl, ui-<suffix>.ttl), and its manifest entries join the
# bundle's manifest.ttl, also after the stereo module is linked again and
# JUCE's helper has written that file anew. The modules are linked one after
# the other, so no two of them write the manifest at the same time.
get_target_property(lv2_bundle ZEVOLoudnessMeter_LV2 LIBRARY_OUTPUT_DIRECTORY)
set(lv2_previous_module ZEVOLoudnessMeter_LV2)

# zevo_add_lv2_layout(<target> <file suffix> <module name word> <channels> <JUCE channel set function> <URI> <name>
#                     [<mend options>])
function(zevo_add_lv2_layout target suffix word channels set uri name)
    set(turtle "${CMAKE_CURRENT_BINARY_DIR}/lv2-${suffix}-turtle")
    set(entries "${turtle}/manifest-entries.ttl")

    add_library(${target} MODULE
        source/lv2/LayoutLV2Client.cpp
        source/lv2/GuardedLV2Entry.cpp)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:juce_audio_plugin_client_LV2,INTERFACE_COMPILE_DEFINITIONS>
        "ZEVO_LV2_LAYOUT_URI=\"${uri}\""
        "ZEVO_LV2_LAYOUT_NAME=\"${name}\""
        "ZEVO_LV2_LAYOUT_SET=${set}")
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:ZEVOLoudnessMeter,INCLUDE_DIRECTORIES>)
    target_link_libraries(${target} PRIVATE ZEVOLoudnessMeter)
    target_link_options(${target} PRIVATE
        "-Wl,--no-undefined"
        "-Wl,--version-script=${PROJECT_SOURCE_DIR}/source/lv2/LV2Exports.map")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/source/lv2/LV2Exports.map")
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME "ZEVO Loudness Meter ${word}"
        LIBRARY_OUTPUT_DIRECTORY "${lv2_bundle}"
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
    add_dependencies(ZEVOLoudnessMeter_All ${target})
    add_dependencies(${target} ${lv2_previous_module})
    set(lv2_previous_module ${target} PARENT_SCOPE)

    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${turtle}"
        COMMAND "${CMAKE_COMMAND}" -E create_symlink
            "$<TARGET_FILE:${target}>" "${turtle}/$<TARGET_FILE_NAME:${target}>"
        COMMAND juce_lv2_helper "${turtle}/$<TARGET_FILE_NAME:${target}>"
        COMMAND "${CMAKE_COMMAND}"
            "-Dturtle=${turtle}/dsp.ttl"
            ${ARGN}
            -P "${PROJECT_SOURCE_DIR}/cmake/MendLV2Description.cmake"
        COMMAND "${CMAKE_COMMAND}"
            "-Dturtle=${turtle}"
            "-Dbundle=${lv2_bundle}"
            "-Dsuffix=${suffix}"
            "-Dchannels=${channels}"
            "-Dentries=${entries}"
            "-Dall_entries=${ZEVO_LV2_LAYOUT_ENTRIES}"
            -P "${PROJECT_SOURCE_DIR}/cmake/AddToLV2Bundle.cmake"
        VERBATIM)
endfunction()

# Every layout's manifest entries, in the order they stand in the bundle's manifest.
set(ZEVO_LV2_LAYOUT_ENTRIES "")
foreach(suffix mono 5.1 7.1 7.1.4)
    string(APPEND ZEVO_LV2_LAYOUT_ENTRIES "${CMAKE_CURRENT_BINARY_DIR}/lv2-${suffix}-turtle/manifest-entries.ttl|")
endforeach()

zevo_add_lv2_layout(ZEVOLoudnessMeter_LV2Mono mono Mono 1 mono "${ZEVO_LV2_MONO_URI}" "${ZEVO_LV2_MONO_NAME}")
# JUCE gives 5.1's surround pair no LV2 designation; LV2's 5.1 group names them its rear pair.
zevo_add_lv2_layout(ZEVOLoudnessMeter_LV2FivePointOne 5.1 5.1 6 create5point1 "${ZEVO_LV2_5POINT1_URI}" "${ZEVO_LV2_5POINT1_NAME}"
    -Drear_pair=5)
zevo_add_lv2_layout(ZEVOLoudnessMeter_LV2SevenPointOne 7.1 7.1 8 create7point1 "${ZEVO_LV2_7POINT1_URI}" "${ZEVO_LV2_7POINT1_NAME}")
# LV2 has no designations for height speakers: JUCE's order puts them at
# channels 7 to 10 (L R C LFE Lss Rss Ltf Rtf Ltr Rtr Lrs Rrs), named here.
zevo_add_lv2_layout(ZEVOLoudnessMeter_LV2SevenPointOnePointFour 7.1.4 7.1.4 12 create7point1point4
    "${ZEVO_LV2_7POINT1POINT4_URI}" "${ZEVO_LV2_7POINT1POINT4_NAME}"
    "-Dheight_names=7|Top Front Left|8|Top Front Right|9|Top Rear Left|10|Top Rear Right")

add_custom_command(TARGET ZEVOLoudnessMeter_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}"
        "-Dmanifest=${lv2_bundle}/manifest.ttl"
        "-Dall_entries=${ZEVO_LV2_LAYOUT_ENTRIES}"
        -P "${CMAKE_CURRENT_LIST_DIR}/JoinLV2Manifest.cmake"
    VERBATIM)
