# Everything comes from Debian's packages: JUCE 7 (juce-modules-source), Highway,
# libebur128, the codec libraries that JUCE's audio formats use, toml++ for the
# house profile files of zevo-measure, FFmpeg and TagLib.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
pkg_check_modules(HWY REQUIRED IMPORTED_TARGET libhwy)
pkg_check_modules(AUDIO_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
pkg_check_modules(TOMLPLUSPLUS REQUIRED IMPORTED_TARGET tomlplusplus)
# zevo-measure reads every other container and codec through FFmpeg's libraries.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
# zevo-measure --jack logs live input as a JACK client.
pkg_check_modules(JACK REQUIRED IMPORTED_TARGET jack)
# --tag writes the gain tags players read through TagLib.
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
find_package(Threads REQUIRED)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()
