# ZEVO_SANITIZE=address,undefined or ZEVO_SANITIZE=thread instruments every
# target, the JUCE modules included.
set(ZEVO_SANITIZE "" CACHE STRING "Comma-separated sanitizers (address,undefined or thread)")

if(ZEVO_SANITIZE)
    add_compile_options(-fsanitize=${ZEVO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=${ZEVO_SANITIZE})
endif()
