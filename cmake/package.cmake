# `make package`: three Debian packages of what is installed, one per component group:
#   pemmo               the pet, its widget and snapshot renderer (component pet)
#   pemmo-server        the server, which a desktop user does not need (server)
#   pemmo-browser-host  the browser extension's relay, the extension's files, and the
#                       browsers' native-messaging manifests (browser_host, and
#                       browser_host_system, which `make install` leaves out)
# The libraries the programs link name their own Debian packages (dpkg-shlibdeps); what
# is only loaded or started at run time is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pemmo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Pemmo maintainers <maintainers@pemmo.invalid>")
set(PEMMO_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}" CACHE STRING "The maintainer named in the Debian packages")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PEMMO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# Staged under DESTDIR, so the Chromium manifest can go to /etc.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENTS_ALL pet server browser_host browser_host_system)
set(CPACK_COMPONENT_PET_GROUP pet)
set(CPACK_COMPONENT_SERVER_GROUP server)
set(CPACK_COMPONENT_BROWSER_HOST_GROUP browser_host)
set(CPACK_COMPONENT_BROWSER_HOST_SYSTEM_GROUP browser_host)

set(CPACK_DEBIAN_PET_PACKAGE_NAME pemmo)
set(CPACK_DEBIAN_PET_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PET_DESCRIPTION "desktop pet that lives on your screen
A procedurally drawn creature in a transparent, click-through window on the
desktop, with an inner life that persists. It wanders, plays, sleeps at
night, reacts to what the computer tells it, and can be backed up and
visited by friends.

This package holds the pet (pemmo), its widget (pemmo-widget) and the snapshot
renderer (pemmo-snapshot).")
# Qt's window-system plugins (xcb, offscreen) are loaded, not linked.
set(CPACK_DEBIAN_PET_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The pet's emoji come from the system's colour emoji font.
set(CPACK_DEBIAN_PET_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
set(CPACK_DEBIAN_PET_PACKAGE_SUGGESTS "pemmo-browser-host")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME pemmo-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "cloud service of the Pemmo desktop pet
The document store, identity service and backend service (push streams,
league, treasure hunt, invite pages, error reports) that the pet's sign-in,
backup, sync and friends speak to, over HTTP. It keeps its data in SQLite
or PostgreSQL.")

set(CPACK_DEBIAN_BROWSER_HOST_PACKAGE_NAME pemmo-browser-host)
set(CPACK_DEBIAN_BROWSER_HOST_PACKAGE_SECTION web)
set(CPACK_DEBIAN_BROWSER_HOST_DESCRIPTION "browser extension relay of the Pemmo desktop pet
The native-messaging program that lets the pet's browser extension (its
doomscrolling guard) tell the pet which page is in front, and close a tab
the pet was asked to close. It holds the extension's files, to load into
Firefox or a Chromium-family browser, and tells Firefox and Chromium where
the program is.")
set(CPACK_DEBIAN_BROWSER_HOST_PACKAGE_DEPENDS "pemmo (= ${PROJECT_VERSION})")
# The Chromium manifest lives under /etc, so it is the administrator's to change.
set(PEMMO_BROWSER_HOST_CONFFILES ${CMAKE_BINARY_DIR}/packaging/browser_host/conffiles)
set(CPACK_DEBIAN_BROWSER_HOST_PACKAGE_CONTROL_EXTRA ${PEMMO_BROWSER_HOST_CONFFILES})

# Each package's copyright and changelog, where Debian keeps them.
set(PEMMO_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
    OUTPUT ${PEMMO_CHANGELOG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${PEMMO_CHANGELOG}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${PEMMO_CHANGELOG})
add_dependencies(programs changelog)
foreach(component pet server browser_host)
    string(TOUPPER ${component} upper)
    set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PEMMO_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# The changelog's newest entry names the version being packaged.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^pemmo \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog has no entry for ${PROJECT_VERSION} on top: ${newest}")
endif()

include(CPack)
