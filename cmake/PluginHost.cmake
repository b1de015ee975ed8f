# Programs that load the built bundles the way a DAW does: JUCE's VST3 and LV2
# hosting compiled in, the hosting helpers of tests/support, and where the bundles are.
function(zevo_add_plugin_host target)
    juce_add_console_app(${target})
    target_sources(${target} PRIVATE
        ${PROJECT_SOURCE_DIR}/tests/support/PluginBundle.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/QuietXErrors.cpp)
    target_compile_definitions(${target} PRIVATE
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        "ZEVO_PROJECT_VERSION=\"${PROJECT_VERSION}\""
        "ZEVO_VST3_BUNDLE=\"$<TARGET_FILE_DIR:ZEVOLoudnessMeter_VST3>/../..\""
        "ZEVO_LV2_BUNDLE=\"$<TARGET_FILE_DIR:ZEVOLoudnessMeter_LV2>\""
        "ZEVO_LV2_URI=\"${ZEVO_LV2_URI}\""
        "ZEVO_LV2_MONO_URI=\"${ZEVO_LV2_MONO_URI}\""
        "ZEVO_LV2_MONO_NAME=\"${ZEVO_LV2_MONO_NAME}\""
        "ZEVO_LV2_5POINT1_URI=\"${ZEVO_LV2_5POINT1_URI}\""
        "ZEVO_LV2_5POINT1_NAME=\"${ZEVO_LV2_5POINT1_NAME}\""
        "ZEVO_LV2_7POINT1_URI=\"${ZEVO_LV2_7POINT1_URI}\""
        "ZEVO_LV2_7POINT1_NAME=\"${ZEVO_LV2_7POINT1_NAME}\"")
    target_include_directories(${target} PRIVATE
        ${PROJECT_SOURCE_DIR}/tests/support
        ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK)
    target_link_libraries(${target} PRIVATE
        juce::juce_audio_processors
        juce::juce_recommended_config_flags
        X11)
    add_dependencies(${target} ZEVOLoudnessMeter_VST3 ZEVOLoudnessMeter_LV2 ZEVOLoudnessMeter_LV2Mono
        ZEVOLoudnessMeter_LV2FivePointOne ZEVOLoudnessMeter_LV2SevenPointOne)
endfunction()
