# Targets that use the plug-in's code (tests, tools, benchmarks) link the
# shared-code library instead of compiling the JUCE modules again. They only
# need its include paths and compile definitions.
function(zevo_use_shared_code target)
    target_link_libraries(${target} PRIVATE ZEVOLoudnessMeter Threads::Threads)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:ZEVOLoudnessMeter,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:ZEVOLoudnessMeter,COMPILE_DEFINITIONS>)
endfunction()
