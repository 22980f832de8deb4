# `make package`: a Debian package of everything that is installed. The libraries the
# programs link name their own Debian packages (dpkg-shlibdeps); what is only loaded
# or started at run time is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pemmo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop pet that lives on your screen")
set(CPACK_PACKAGE_DESCRIPTION
    "A procedurally drawn creature in a transparent, click-through window on the desktop, with an inner life that persists.")
set(PEMMO_PACKAGE_MAINTAINER "Pemmo maintainers <maintainers@pemmo.invalid>" CACHE STRING
    "The maintainer named in the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PEMMO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's window-system plugins (xcb, offscreen) are loaded, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The pet's emoji come from the system's colour emoji font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
include(CPack)
