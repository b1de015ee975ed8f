# cmake -Dturtle=<bundle>/dsp.ttl -P MendLV2Description.cmake
# Rewrites the plug-in description that JUCE's LV2 helper wrote (see LV2Bundle.cmake).
file(READ "${turtle}" text)

string(REGEX REPLACE "[ \t]*foaf:(homepage|mbox) <> ;\n" "" text "${text}")
string(REPLACE "\ta lv2:Plugin ;\n" "\ta lv2:AnalyserPlugin ;\n" text "${text}")

if(text MATCHES "foaf:(homepage|mbox) <>" OR NOT text MATCHES "lv2:AnalyserPlugin")
    message(FATAL_ERROR "${turtle} is not laid out as expected; the LV2 description was not mended")
endif()

file(WRITE "${turtle}" "${text}")
