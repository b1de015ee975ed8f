# cmake -Dturtle=<bundle>/dsp.ttl [-Drear_pair=<channel>] [-Dheight_names=<channel>|<name>|...]
#       -P MendLV2Description.cmake
# Rewrites the plug-in description that JUCE's LV2 helper wrote (see LV2Bundle.cmake).
# rear_pair names the first of two channels that JUCE leaves without a
# designation, 5.1's surround pair: LV2's 5.1 group calls them its rear pair.
# height_names gives channels that LV2 has no designation for (the height
# speakers) a name instead of their number, in and out.
file(READ "${turtle}" text)

string(REGEX REPLACE "[ \t]*foaf:(homepage|mbox) <> ;\n" "" text "${text}")
string(REPLACE "\ta lv2:Plugin ;\n" "\ta lv2:AnalyserPlugin ;\n" text "${text}")

if(text MATCHES "foaf:(homepage|mbox) <>" OR NOT text MATCHES "lv2:AnalyserPlugin")
    message(FATAL_ERROR "${turtle} is not laid out as expected; the LV2 description was not mended")
endif()

if(DEFINED rear_pair)
    math(EXPR right_channel "${rear_pair} + 1")

    foreach(port "In;in;input" "Out;out;output")
        list(GET port 0 name)
        list(GET port 1 symbol)
        list(GET port 2 group)

        foreach(channel_and_side "${rear_pair};rearLeft" "${right_channel};rearRight")
            list(GET channel_and_side 0 channel)
            list(GET channel_and_side 1 side)
            set(undesignated "\t\tlv2:symbol \"audio_${symbol}_${channel}\" ;\n\t\tlv2:name \"Audio ${name} ${channel}\" ;\n\t\tpg:group plug:${group}_group_1 ;\n")

            string(FIND "${text}" "${undesignated}\t]" found)
            if(found LESS 0)
                message(FATAL_ERROR "${turtle} has no undesignated port audio_${symbol}_${channel}; the LV2 description was not mended")
            endif()

            string(REPLACE "${undesignated}" "${undesignated}\t\tlv2:designation <http://lv2plug.in/ns/ext/port-groups#${side}> ;\n" text "${text}")
        endforeach()
    endforeach()
endif()

if(DEFINED height_names)
    string(REPLACE "|" ";" names "${height_names}")
    list(LENGTH names count)
    math(EXPR last "${count} - 1")

    foreach(index RANGE 0 ${last} 2)
        math(EXPR name_index "${index} + 1")
        list(GET names ${index} channel)
        list(GET names ${name_index} speaker)

        foreach(port "In;in;input" "Out;out;output")
            list(GET port 0 name)
            list(GET port 1 symbol)
            list(GET port 2 group)
            set(numbered "\t\tlv2:symbol \"audio_${symbol}_${channel}\" ;\n\t\tlv2:name \"Audio ${name} ${channel}\" ;\n\t\tpg:group plug:${group}_group_1 ;\n\t]")

            string(FIND "${text}" "${numbered}" found)
            if(found LESS 0)
                message(FATAL_ERROR "${turtle} has no undesignated port audio_${symbol}_${channel}; the LV2 description was not mended")
            endif()

            string(REPLACE "${numbered}"
                "\t\tlv2:symbol \"audio_${symbol}_${channel}\" ;\n\t\tlv2:name \"Audio ${name} ${speaker}\" ;\n\t\tpg:group plug:${group}_group_1 ;\n\t]"
                text "${text}")
        endforeach()
    endforeach()
endif()

file(WRITE "${turtle}" "${text}")
