# The Debian package (cpack -G DEB; `./dev package` makes it from a Release build). It holds
# the install component `sonagrove` only: the programs, the manual page, the desktop files and
# the copyright file.
# Whatever the tools, tests or benchmarks may install belongs to other components.

include(GNUInstallDirs)

set(SONAGROVE_PACKAGE_MAINTAINER "Sonagrove developers <sonagrove@maintainers.invalid>"
  CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME sonagrove)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${SONAGROVE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop vowel analyser")
set(CPACK_PACKAGE_DESCRIPTION [=[
Speak into a microphone: about nine times a second Sonagrove estimates the
pitch and the first two formants of the last 0.37 s of sound and shows the
voice as a moving marker on a vowel chart, over reference pictures of where
the vowels of a language lie. It is made for language learners, teachers of
pronunciation, singers, speech therapists and phoneticians.
.
The package also holds sonagrove-analyse, which analyses recordings in batch.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Sonagrove;sonagrove;/")

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the programs link are found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What Qt loads at run time cannot be computed from the binaries. Debian's libqt6gui6 already
# holds the X11 and offscreen platform plugins and the JPEG and GIF readers, and libqt6svg6
# (computed: the chart's SVG export links it) the SVG icon engine that draws the panel's icons.
# Named here: the image format plugins that read TIFF pictures.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins")
# Welcome, not needed: the Wayland platform plugin, so that the program runs natively on a
# Wayland desktop (without it Qt runs it through X11, and a minimal X11 system is spared some
# 30 MB); Qt's own texts (the standard buttons, the file dialog) in the user's language (the
# program runs without them, in English there).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")

# Debian wants a copyright file in every package.
install(FILES ${PROJECT_SOURCE_DIR}/resources/package/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sonagrove COMPONENT sonagrove)

include(CPack)
