# The program folder, the desktop install and the Debian package.
#
# In the build tree every executable sits in bin/ with Languages/, help/ and art/ beside it.
# `cmake --install` lays out the same program folder under <prefix>/lib/velmora/: the programs,
# and links to their data, which does not depend on the machine and so lives in
# <prefix>/share/velmora/. Relative links to the programs go into <prefix>/bin/ (so the install
# can be moved as a whole); the desktop entries, icons, AppStream data, manual pages, shell
# completions and the documents (copyright, changelog, the user guides) go under
# <prefix>/share/. The program finds its folder through the real path of its executable, so
# the links in bin/ lead it home, and its data through the links beside it.
# scripts/package builds the Debian package from this with CPack.

set(VELMORA_PROGRAM_DIR lib/velmora)
set(VELMORA_DATA_DIR share/velmora)
set(VELMORA_DOC_DIR share/doc/velmora)

# help/ beside the executables, as Languages/ is (the windows copy their art/ themselves).
add_custom_target(velmora_help ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources/help
            ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help
    COMMENT "Copying help/ beside the executables")
file(GLOB velmora_art_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/art/*.png)

# ---- documents made at build time -----------------------------------------------------------
#
# CHANGELOG.md is the one list of releases: the Debian changelog and the AppStream <releases>
# are made from it. velmora-cli's manual page and shell completions are made from its option
# table by velmora-cli-docs. Manual pages and the changelog are compressed as Debian wants them
# (gzip -9n: the same bytes on every build).

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(velmora_make_docs ${CMAKE_SOURCE_DIR}/packaging/make-docs.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
execute_process(COMMAND ${Python3_EXECUTABLE} ${velmora_make_docs} latest
                        ${CMAKE_SOURCE_DIR}/CHANGELOG.md
                OUTPUT_VARIABLE velmora_latest_release OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE velmora_changelog_result)
if(NOT velmora_changelog_result EQUAL 0)
    message(FATAL_ERROR "CHANGELOG.md cannot be read (packaging/make-docs.py)")
endif()
string(REPLACE " " ";" velmora_latest_release "${velmora_latest_release}")
list(GET velmora_latest_release 0 VELMORA_RELEASE_VERSION)
list(GET velmora_latest_release 1 VELMORA_RELEASE_DATE)

set(velmora_docs ${CMAKE_BINARY_DIR}/packaging)
set(velmora_metainfo ${velmora_docs}/com.quenlo.velmora.metainfo.xml)
file(MAKE_DIRECTORY ${velmora_docs})
add_custom_command(
    OUTPUT ${velmora_docs}/velmora-cli.1 ${velmora_docs}/velmora-cli ${velmora_docs}/_velmora-cli
           ${velmora_docs}/velmora-cli.fish
    COMMAND velmora-cli-docs ${velmora_docs} ${VELMORA_RELEASE_DATE}
    DEPENDS velmora-cli-docs
    COMMENT "Making velmora-cli's manual page and shell completions from its option table")
add_custom_command(
    OUTPUT ${velmora_docs}/changelog.gz ${velmora_metainfo}
    COMMAND ${Python3_EXECUTABLE} ${velmora_make_docs} debian-changelog
            ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${velmora_docs}/changelog.gz
    COMMAND ${Python3_EXECUTABLE} ${velmora_make_docs} metainfo ${CMAKE_SOURCE_DIR}/CHANGELOG.md
            ${CMAKE_SOURCE_DIR}/packaging/com.quenlo.velmora.metainfo.xml ${velmora_metainfo}
    DEPENDS ${velmora_make_docs} ${CMAKE_SOURCE_DIR}/CHANGELOG.md
            ${CMAKE_SOURCE_DIR}/packaging/com.quenlo.velmora.metainfo.xml
    COMMENT "Making the changelog and the AppStream releases from CHANGELOG.md")

# The programs built: velmora-cli, and each desktop program that is built.
set(velmora_desktop_programs)
foreach(program velmora velmora-classic)
    if(TARGET ${program})
        list(APPEND velmora_desktop_programs ${program})
    endif()
endforeach()
set(velmora_programs velmora-cli ${velmora_desktop_programs})

# The manual pages: velmora-cli's made above, the desktop programs' written by hand.
set(velmora_doc_outputs ${velmora_docs}/changelog.gz ${velmora_metainfo})
foreach(page ${velmora_programs})
    if(NOT page STREQUAL "velmora-cli")
        configure_file(${CMAKE_SOURCE_DIR}/packaging/man/${page}.1.in ${velmora_docs}/${page}.1
                       @ONLY)
    endif()
    add_custom_command(
        OUTPUT ${velmora_docs}/${page}.1.gz
        COMMAND ${Python3_EXECUTABLE} ${velmora_make_docs} gzip ${velmora_docs}/${page}.1
                ${velmora_docs}/${page}.1.gz
        DEPENDS ${velmora_docs}/${page}.1 ${velmora_make_docs})
    list(APPEND velmora_doc_outputs ${velmora_docs}/${page}.1.gz)
endforeach()
add_custom_target(velmora_docs ALL DEPENDS ${velmora_doc_outputs})

# ---- install --------------------------------------------------------------------------------

install(TARGETS ${velmora_programs} RUNTIME DESTINATION ${VELMORA_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/Languages DESTINATION ${VELMORA_DATA_DIR})
install(FILES ${velmora_art_files} DESTINATION ${VELMORA_DATA_DIR}/art)
# The user guides are documents: they live in share/doc/velmora/help. A system that leaves out
# share/doc loses only them; the Help button then opens the guide on the web site.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/help DESTINATION ${VELMORA_DOC_DIR})
# Marks the program folder as installed: settings then go to each user's settings folder, never
# into the program folder, also when root runs the program (platform/TProgramFolder).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/system-install DESTINATION ${VELMORA_PROGRAM_DIR})

# Links, made here and installed as links: bin/<program> -> ../lib/velmora/<program>; the
# data beside the programs, lib/velmora/<folder> -> ../../share/velmora/<folder>; and the
# guides among the data, share/velmora/help -> ../doc/velmora/help.
set(velmora_links ${CMAKE_BINARY_DIR}/install-links)
file(REMOVE_RECURSE ${velmora_links})
file(MAKE_DIRECTORY ${velmora_links}/bin ${velmora_links}/program ${velmora_links}/data)
foreach(program ${velmora_programs})
    file(CREATE_LINK ../${VELMORA_PROGRAM_DIR}/${program} ${velmora_links}/bin/${program} SYMBOLIC)
    install(FILES ${velmora_links}/bin/${program} DESTINATION bin)
endforeach()
foreach(folder Languages help art)
    file(CREATE_LINK ../../${VELMORA_DATA_DIR}/${folder} ${velmora_links}/program/${folder}
         SYMBOLIC)
    install(FILES ${velmora_links}/program/${folder} DESTINATION ${VELMORA_PROGRAM_DIR})
endforeach()
file(CREATE_LINK ../doc/velmora/help ${velmora_links}/data/help SYMBOLIC)
install(FILES ${velmora_links}/data/help DESTINATION ${VELMORA_DATA_DIR})

# Documents, manual pages and shell completions.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${velmora_docs}/changelog.gz
        DESTINATION ${VELMORA_DOC_DIR})
foreach(page ${velmora_programs})
    install(FILES ${velmora_docs}/${page}.1.gz DESTINATION share/man/man1)
endforeach()
install(FILES ${velmora_docs}/velmora-cli DESTINATION share/bash-completion/completions)
install(FILES ${velmora_docs}/_velmora-cli DESTINATION share/zsh/vendor-completions)
install(FILES ${velmora_docs}/velmora-cli.fish DESTINATION share/fish/vendor_completions.d)
# The user guides registered with doc-base, for the documentation browsers. Its entries name
# /usr, where the package installs.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/doc-base/velmora-guide
              ${CMAKE_SOURCE_DIR}/packaging/doc-base/velmora-guide-zh
        DESTINATION share/doc-base)
# What lintian reports and we keep, each with its reason.
if(EXISTS ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
            DESTINATION share/lintian/overrides RENAME velmora)
endif()

# Desktop entries and icons: the earlier build's only when it is built.
foreach(program ${velmora_desktop_programs})
    install(FILES ${CMAKE_BINARY_DIR}/packaging/${program}.desktop DESTINATION share/applications)
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/packaging/icons/hicolor DESTINATION share/icons
            FILES_MATCHING PATTERN "${program}.png" PATTERN "${program}.svg")
endforeach()
if(TARGET velmora)
    install(FILES ${velmora_metainfo} DESTINATION share/metainfo)
endif()

# ---- Debian package -------------------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quenlo")
set(CPACK_PACKAGE_CONTACT "Velmora maintainers <velmora@quenlo.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turns pictures into PDF documents")
# Debian shows the description as typed: lines of at most 79 characters (80 with the space
# CPack puts in front), an empty line for a new paragraph.
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora gathers pictures in a thumbnail list, lets you order and turn them,
sets up the pages (paper size, margins, position, a grid of up to four by four
pictures a page, page numbers, compression, resolution) and writes one PDF,
or one PDF per page.

The package holds the desktop program, its earlier build velmora-classic, and
velmora-cli, a batch converter on the same engine for scripts and machines
without a display.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.quenlo.com/")
# The libraries the programs link come from dpkg-shlibdeps; what they load at run time does not
# show there: Qt's platform plugins (the X11 and Wayland connections).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland")
# The text layer reads English and Chinese with these; other languages are whatever data is there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-wqy-microhei, qt6-translations-l10n, tesseract-ocr-eng, tesseract-ocr-chi-sim")
# The programs are stripped; their debug information goes into velmora-dbgsym (found by the
# build id), so the build needs -g (scripts/package has it from dpkg-buildflags).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_VELMORA_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PackageStrip.cmake)
include(CPack)

# ---- checks of the install and of the windows from outside ----------------------------------

if(VELMORA_BUILD_TESTS)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tests/rig ${CMAKE_BINARY_DIR}/tests/rig)
endif()
