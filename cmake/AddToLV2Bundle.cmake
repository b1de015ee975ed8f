# cmake -Dturtle=<folder> -Dbundle=<bundle folder> -Dsuffix=<name> -Dchannels=<count>
#       -Dentries=<file> -Dall_entries=<file>|<file>|... -P AddToLV2Bundle.cmake
# Brings a further plug-in's description, which JUCE's LV2 helper wrote into a
# folder of its own, into the bundle (see LV2Bundle.cmake): dsp.ttl and ui.ttl
# become dsp-<suffix>.ttl and ui-<suffix>.ttl, the manifest entries point at
# those names, are kept in <entries>, and join the bundle's manifest.ttl with
# those of the other plug-ins built so far (all_entries).
file(READ "${turtle}/manifest.ttl" text)
file(READ "${turtle}/dsp.ttl" description)

string(REGEX MATCHALL "rdfs:seeAlso <(dsp|ui)\\.ttl>" references "${text}")
string(REGEX MATCHALL "lv2:InputPort , lv2:AudioPort" inputs "${description}")
string(REGEX MATCHALL "lv2:OutputPort , lv2:AudioPort" outputs "${description}")
list(LENGTH inputs input_count)
list(LENGTH outputs output_count)

if(NOT references STREQUAL "rdfs:seeAlso <dsp.ttl>;rdfs:seeAlso <ui.ttl>")
    message(FATAL_ERROR "${turtle}/manifest.ttl does not name dsp.ttl and ui.ttl once each; the plug-in was not added to the bundle")
endif()

if(NOT input_count EQUAL channels OR NOT output_count EQUAL channels)
    message(FATAL_ERROR "${turtle}/dsp.ttl declares ${input_count} audio inputs and ${output_count} outputs, "
        "not ${channels} of each; the plug-in was not added to the bundle")
endif()

string(REPLACE "rdfs:seeAlso <dsp.ttl>" "rdfs:seeAlso <dsp-${suffix}.ttl>" text "${text}")
string(REPLACE "rdfs:seeAlso <ui.ttl>" "rdfs:seeAlso <ui-${suffix}.ttl>" text "${text}")

file(COPY_FILE "${turtle}/dsp.ttl" "${bundle}/dsp-${suffix}.ttl")
file(COPY_FILE "${turtle}/ui.ttl" "${bundle}/ui-${suffix}.ttl")
file(WRITE "${entries}" "${text}")

set(manifest "${bundle}/manifest.ttl")
include("${CMAKE_CURRENT_LIST_DIR}/JoinLV2Manifest.cmake")
