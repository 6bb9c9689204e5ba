# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package: `cpack -G DEB` in the build folder writes
# glyphorizer_<version>-1_<arch>.deb with everything the install rules put
# under /usr.
set(CPACK_PACKAGE_NAME glyphorizer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Glyphorizer developers")
# The maintainer and the web page are given when the build is configured
# (GLYPH_MAINTAINER, GLYPH_HOMEPAGE): the package carries no address nobody
# gave. Without a maintainer cpack stops and says so (PackageCheck.cmake); a
# package without a web page has no Homepage field.
set(CPACK_PACKAGE_CONTACT "${GLYPH_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLYPH_MAINTAINER}")
if(GLYPH_HOMEPAGE)
  set(CPACK_PACKAGE_HOMEPAGE_URL "${GLYPH_HOMEPAGE}")
endif()
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageCheck.cmake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn pictures into text art")
# In lines of fewer than 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
  "Glyphorizer lays a grid of character cells over a picture; the brightness of
each cell picks a character from a set ordered from dark to light. The result
is text to edit and save, or a new picture with every character drawn in its
cell in a chosen font and colours. A batch converter turns every picture of a
folder, and glyphorizer-cli does the same from the command line.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${GLYPH_PACKAGE_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries the programs link come from dpkg-shlibdeps. What they load by
# name at run time is listed here: the fonts the characters and the windows
# are drawn in (Courier New and the others map to Liberation Mono and DejaVu
# Sans Mono, Tahoma to Liberation Sans; WMF text is drawn in the URW base-35
# fonts). Qt's own readers for BMP, GIF and ICO come with its GUI library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core, fonts-urw-base35")

include(CPack)
