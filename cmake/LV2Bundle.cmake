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
        source/lv2/MonoLV2Client.cpp
    PROPERTIES COMPILE_DEFINITIONS lv2_descriptor=juceLv2Descriptor)
target_sources(ZEVOLoudnessMeter_LV2 PRIVATE source/lv2/GuardedLV2Entry.cpp)

# The mono plug-in, in the same bundle. LV2 ports are fixed, so the two layouts
# the VST3 plug-in offers are two LV2 plug-ins: the stereo one above, and this
# one, JUCE's LV2 client compiled once more with its own URI, name and one
# channel in and out (source/lv2/MonoLV2Client.cpp), linking the same shared
# code. It is set up as JUCE sets up its own LV2 target, without a second
# juce_add_plugin, which would compile every JUCE module once more.
get_target_property(lv2_bundle ZEVOLoudnessMeter_LV2 LIBRARY_OUTPUT_DIRECTORY)
add_library(ZEVOLoudnessMeter_LV2Mono MODULE
    source/lv2/MonoLV2Client.cpp
    source/lv2/GuardedLV2Entry.cpp)
target_compile_definitions(ZEVOLoudnessMeter_LV2Mono PRIVATE
    $<TARGET_PROPERTY:juce_audio_plugin_client_LV2,INTERFACE_COMPILE_DEFINITIONS>
    "ZEVO_LV2_MONO_URI=\"${ZEVO_LV2_MONO_URI}\""
    "ZEVO_LV2_MONO_NAME=\"${ZEVO_LV2_MONO_NAME}\"")
target_include_directories(ZEVOLoudnessMeter_LV2Mono PRIVATE
    $<TARGET_PROPERTY:ZEVOLoudnessMeter,INCLUDE_DIRECTORIES>)
target_link_libraries(ZEVOLoudnessMeter_LV2Mono PRIVATE ZEVOLoudnessMeter)
target_link_options(ZEVOLoudnessMeter_LV2Mono PRIVATE
    "-Wl,--no-undefined"
    "-Wl,--version-script=${PROJECT_SOURCE_DIR}/source/lv2/LV2Exports.map")
set_property(TARGET ZEVOLoudnessMeter_LV2Mono APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/source/lv2/LV2Exports.map")
set_target_properties(ZEVOLoudnessMeter_LV2Mono PROPERTIES
    OUTPUT_NAME "ZEVO Loudness Meter Mono"
    LIBRARY_OUTPUT_DIRECTORY "${lv2_bundle}"
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
add_dependencies(ZEVOLoudnessMeter_All ZEVOLoudnessMeter_LV2Mono)

# JUCE's helper names the Turtle files it writes manifest.ttl, dsp.ttl and
# ui.ttl, beside the module it is given: for the mono plug-in it writes them in
# a folder of their own, through a link to the module. The description is
# mended as the stereo one is, its files take names of their own in the bundle
# (dsp-mono.ttl, ui-mono.ttl), and its manifest entries join the bundle's
# manifest.ttl, also after the stereo module is linked again and JUCE's helper
# has written that file anew. The mono module is linked after the stereo one,
# so the two never write the manifest at the same time.
set(lv2_mono_turtle "${CMAKE_CURRENT_BINARY_DIR}/lv2-mono-turtle")
set(lv2_mono_manifest "${lv2_mono_turtle}/manifest-entries.ttl")
add_dependencies(ZEVOLoudnessMeter_LV2Mono ZEVOLoudnessMeter_LV2)
add_custom_command(TARGET ZEVOLoudnessMeter_LV2Mono POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${lv2_mono_turtle}"
    COMMAND "${CMAKE_COMMAND}" -E create_symlink
        "$<TARGET_FILE:ZEVOLoudnessMeter_LV2Mono>" "${lv2_mono_turtle}/$<TARGET_FILE_NAME:ZEVOLoudnessMeter_LV2Mono>"
    COMMAND juce_lv2_helper "${lv2_mono_turtle}/$<TARGET_FILE_NAME:ZEVOLoudnessMeter_LV2Mono>"
    COMMAND "${CMAKE_COMMAND}"
        "-Dturtle=${lv2_mono_turtle}/dsp.ttl"
        -P "${CMAKE_CURRENT_LIST_DIR}/MendLV2Description.cmake"
    COMMAND "${CMAKE_COMMAND}"
        "-Dturtle=${lv2_mono_turtle}"
        "-Dbundle=${lv2_bundle}"
        -Dsuffix=mono
        -Dchannels=1
        "-Dentries=${lv2_mono_manifest}"
        -P "${CMAKE_CURRENT_LIST_DIR}/AddToLV2Bundle.cmake"
    VERBATIM)
add_custom_command(TARGET ZEVOLoudnessMeter_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}"
        "-Dmanifest=${lv2_bundle}/manifest.ttl"
        "-Dentries=${lv2_mono_manifest}"
        -P "${CMAKE_CURRENT_LIST_DIR}/JoinLV2Manifest.cmake"
    VERBATIM)
