# SPDX-License-Identifier: GPL-2.0-or-later
# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE): a Debian
# package must name its maintainer, and the build was configured without one.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_MAINTAINER STREQUAL "")
  message(FATAL_ERROR "The Debian package needs a maintainer: configure the build with "
                      "-DGLYPH_MAINTAINER=\"Name <address>\" and run cpack again.")
endif()
