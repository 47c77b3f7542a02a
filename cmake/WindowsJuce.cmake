# JUCE for the Windows cross builds, from Debian's JUCE package (the build
# machine's): its CMake helpers and juceaide run on the build machine, its module
# sources are compiled for the target.
#
# Debian's JUCE leaves out its bundled third-party code, so the image codecs are
# linked from the static libraries tools/build-windows-deps.sh builds.

set(QUORVANE_JUCE_VERSION 7.0.5)

file(GLOB QUORVANE_JUCE_CONFIG_CANDIDATES
    /usr/lib/*/cmake/JUCE-${QUORVANE_JUCE_VERSION}/JUCEConfig.cmake
    /usr/lib/cmake/JUCE-${QUORVANE_JUCE_VERSION}/JUCEConfig.cmake)

if(NOT QUORVANE_JUCE_CONFIG_CANDIDATES)
    message(FATAL_ERROR "JUCE ${QUORVANE_JUCE_VERSION} not found: install juce-modules-source (tools/setup-debian.sh)")
endif()

list(GET QUORVANE_JUCE_CONFIG_CANDIDATES 0 QUORVANE_JUCE_CONFIG)
get_filename_component(QUORVANE_JUCE_CMAKE_DIR ${QUORVANE_JUCE_CONFIG} DIRECTORY)
set(QUORVANE_JUCE_INSTALLED_MODULES /usr/share/juce/modules)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    find_package(JUCE ${QUORVANE_JUCE_VERSION} CONFIG REQUIRED
        PATHS ${QUORVANE_JUCE_CMAKE_DIR} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
else()
    # The package's version file refuses 32-bit targets, and JUCE 7.0.5 does not
    # compile for 32-bit MinGW: juce_win32_ComSmartPtr.h then replaces __uuidof with
    # UUIDGetter specialisations that JUCE_COMCLASS declares in nested namespaces,
    # which C++ does not allow; mingw-w64's own __uuidof serves as it does for 64
    # bits. The 32-bit build therefore compiles a copy of the modules, made in the
    # build folder, with that one condition taken out, and loads JUCE's CMake
    # helpers itself. The installed package is never changed.
    set(QUORVANE_JUCE_MODULES ${CMAKE_BINARY_DIR}/juce-${QUORVANE_JUCE_VERSION}-modules)
    set(QUORVANE_JUCE_PATCHED_FILE ${QUORVANE_JUCE_MODULES}/juce_core/native/juce_win32_ComSmartPtr.h)
    set(QUORVANE_JUCE_BROKEN_CONDITION "#if (JUCE_MINGW && JUCE_32BIT) || (! defined (_MSC_VER) && ! defined (__uuidof))")
    set(QUORVANE_JUCE_MENDED_CONDITION "#if (! defined (_MSC_VER) && ! defined (__uuidof))")

    if(NOT EXISTS ${QUORVANE_JUCE_MODULES}/patched.stamp)
        file(REMOVE_RECURSE ${QUORVANE_JUCE_MODULES})
        file(COPY ${QUORVANE_JUCE_INSTALLED_MODULES}/ DESTINATION ${QUORVANE_JUCE_MODULES})
        file(READ ${QUORVANE_JUCE_PATCHED_FILE} QUORVANE_JUCE_HEADER)
        string(FIND "${QUORVANE_JUCE_HEADER}" "${QUORVANE_JUCE_BROKEN_CONDITION}" QUORVANE_JUCE_CONDITION_AT)

        if(QUORVANE_JUCE_CONDITION_AT EQUAL -1)
            message(FATAL_ERROR "${QUORVANE_JUCE_PATCHED_FILE} no longer holds the condition the 32-bit build takes out")
        endif()

        string(REPLACE "${QUORVANE_JUCE_BROKEN_CONDITION}" "${QUORVANE_JUCE_MENDED_CONDITION}"
            QUORVANE_JUCE_HEADER "${QUORVANE_JUCE_HEADER}")
        file(WRITE ${QUORVANE_JUCE_PATCHED_FILE} "${QUORVANE_JUCE_HEADER}")
        file(TOUCH ${QUORVANE_JUCE_MODULES}/patched.stamp)
    endif()

    # What the package's JUCEConfig.cmake does, with the copied modules.
    if(NOT TARGET juce::juceaide)
        add_executable(juce::juceaide IMPORTED)
        set_target_properties(juce::juceaide PROPERTIES
            IMPORTED_LOCATION ${QUORVANE_JUCE_CMAKE_DIR}/../../juce/juceaide)
    endif()

    set(JUCE_MODULES_DIR ${QUORVANE_JUCE_MODULES} CACHE INTERNAL "The path to JUCE modules")
    include(${QUORVANE_JUCE_CMAKE_DIR}/JUCEModuleSupport.cmake)
    include(${QUORVANE_JUCE_CMAKE_DIR}/JUCEUtils.cmake)

    file(GLOB QUORVANE_JUCE_MODULE_FOLDERS LIST_DIRECTORIES true ${QUORVANE_JUCE_MODULES}/juce_*)

    foreach(folder IN LISTS QUORVANE_JUCE_MODULE_FOLDERS)
        juce_add_module(${folder} ALIAS_NAMESPACE juce)
    endforeach()
endif()

# libpng, libjpeg and zlib, in the order a static link needs them.
find_library(QUORVANE_PNG_LIBRARY NAMES png16 png)
find_library(QUORVANE_JPEG_LIBRARY NAMES jpeg)

if(NOT QUORVANE_PNG_LIBRARY OR NOT QUORVANE_JPEG_LIBRARY)
    message(FATAL_ERROR "libpng and libjpeg for this target are missing from ${QUORVANE_THIRDPARTY_DIR}: "
        "run tools/build-windows-deps.sh")
endif()

add_library(quorvane_image_codecs INTERFACE)
target_link_libraries(quorvane_image_codecs INTERFACE ${QUORVANE_PNG_LIBRARY} ${QUORVANE_JPEG_LIBRARY} z)
