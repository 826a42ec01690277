# The program folder, the desktop install and the Debian package.
#
# In the build tree every executable sits in bin/ with Languages/, help/ and art/ beside it.
# `cmake --install` lays out the same program folder under <prefix>/lib/velmora/, puts
# relative links to the programs in <prefix>/bin/ (so the install can be moved as a whole),
# and the desktop entry, icons and AppStream data under <prefix>/share/. The program finds its
# folder through the real path of its executable, so the links in bin/ lead it home.
# scripts/package builds the Debian package from this with CPack.

set(VELMORA_PROGRAM_DIR lib/velmora)

# help/ beside the executables, as Languages/ is (the windows copy their art/ themselves).
add_custom_target(velmora_help ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources/help
            ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help
    COMMENT "Copying help/ beside the executables")
file(GLOB velmora_art_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/art/*.png)

# ---- install --------------------------------------------------------------------------------

set(velmora_programs velmora-cli)
foreach(program velmora velmora-classic)
    if(TARGET ${program})
        list(APPEND velmora_programs ${program})
    endif()
endforeach()
install(TARGETS ${velmora_programs} RUNTIME DESTINATION ${VELMORA_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/Languages ${CMAKE_SOURCE_DIR}/resources/help
        DESTINATION ${VELMORA_PROGRAM_DIR})
install(FILES ${velmora_art_files} DESTINATION ${VELMORA_PROGRAM_DIR}/art)

# bin/<program> -> ../lib/velmora/<program>; made here and installed as links.
set(velmora_links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${velmora_links})
foreach(program ${velmora_programs})
    file(CREATE_LINK ../${VELMORA_PROGRAM_DIR}/${program} ${velmora_links}/${program} SYMBOLIC)
    install(FILES ${velmora_links}/${program} DESTINATION bin)
endforeach()

# Desktop entries and icons: the earlier build's only when it is built.
set(velmora_desktop_names)
foreach(program velmora velmora-classic)
    if(TARGET ${program})
        list(APPEND velmora_desktop_names ${program})
        install(FILES ${CMAKE_BINARY_DIR}/packaging/${program}.desktop
                DESTINATION share/applications)
        install(DIRECTORY ${CMAKE_SOURCE_DIR}/packaging/icons/hicolor DESTINATION share/icons
                FILES_MATCHING PATTERN "${program}.png" PATTERN "${program}.svg")
    endif()
endforeach()
if(TARGET velmora)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/velmora.metainfo.xml DESTINATION share/metainfo)
endif()

# ---- Debian package -------------------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quenlo")
set(CPACK_PACKAGE_CONTACT "Velmora maintainers <velmora@quenlo.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turns pictures into PDF documents")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora gathers pictures in a thumbnail list, lets you order and turn them, sets up the
pages (paper size, margins, position, a grid of up to four by four pictures a page, page
numbers, compression, resolution) and writes one PDF, or one PDF per page. The package holds
the desktop program and velmora-cli, a batch converter on the same engine.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.quenlo.com/")
# The libraries the programs link come from dpkg-shlibdeps; what they load at run time does not
# show there: Qt's platform plugins (the X11 and Wayland connections).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei, qt6-translations-l10n")
include(CPack)

# ---- checks of the install and of the windows from outside ----------------------------------

if(VELMORA_BUILD_TESTS)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tests/rig ${CMAKE_BINARY_DIR}/tests/rig)
endif()
