# cmake -Dmanifest=<bundle>/manifest.ttl -Dall_entries=<file>|<file>|... -P JoinLV2Manifest.cmake
# Puts the manifest entries of the bundle's other plug-ins (AddToLV2Bundle.cmake)
# after the bundle's own, in the order given, in place of any put there before.
# A plug-in not built yet has no entries to join.
set(heading "# The bundle's other plug-ins, joined by the build\n")

string(REPLACE "|" ";" entry_files "${all_entries}")
set(joined "")

foreach(entries IN LISTS entry_files)
    if(EXISTS "${entries}")
        file(READ "${entries}" text)
        string(APPEND joined "${text}")
    endif()
endforeach()

file(READ "${manifest}" text)
string(FIND "${text}" "${heading}" start)

if(start GREATER_EQUAL 0)
    string(SUBSTRING "${text}" 0 ${start} text)
endif()

if(joined STREQUAL "")
    file(WRITE "${manifest}" "${text}")
else()
    file(WRITE "${manifest}" "${text}${heading}${joined}")
endif()
