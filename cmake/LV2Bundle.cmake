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
    PROPERTIES COMPILE_DEFINITIONS lv2_descriptor=juceLv2Descriptor)
target_sources(ZEVOLoudnessMeter_LV2 PRIVATE source/lv2/GuardedLV2Entry.cpp)
