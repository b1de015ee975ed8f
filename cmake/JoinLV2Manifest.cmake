# cmake -Dmanifest=<bundle>/manifest.ttl -Dentries=<file> -P JoinLV2Manifest.cmake
# Puts the manifest entries of the bundle's second plug-in (AddToLV2Bundle.cmake)
# after the bundle's own, in place of any put there before. Until that plug-in
# has been built there is nothing to join.
if(NOT EXISTS "${entries}")
    return()
endif()

set(heading "# The bundle's second plug-in, joined by the build\n")

file(READ "${manifest}" text)
file(READ "${entries}" joined)
string(FIND "${text}" "${heading}" start)

if(start GREATER_EQUAL 0)
    string(SUBSTRING "${text}" 0 ${start} text)
endif()

file(WRITE "${manifest}" "${text}${heading}${joined}")
