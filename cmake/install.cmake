include(GNUInstallDirs)

# Installed, the programs find their private library in lib/<triplet>/pemmo through
# their run path, and their pictures and sounds in share/pemmo beside their own folder
# (AssetBundle::defaultRoot), wherever the prefix is. The library's folder is off the
# linker's own folders, as Debian keeps a program's private libraries, so no package
# needs to run ldconfig for it.
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(PEMMO_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/pemmo)
else()
    set(PEMMO_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/pemmo)
endif()
set(PEMMO_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/pemmo)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${PEMMO_INSTALL_LIBDIR}")

# What is installed falls into the Debian packages by component (cmake/package.cmake):
# the pet's package unless said otherwise.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME pet)

# Everything that is installed; `make install` builds only this.
add_custom_target(programs)

# The manual pages are made from the programs' --help and --version.
find_program(HELP2MAN help2man)
if(NOT HELP2MAN)
    message(STATUS "help2man not found: no manual pages (tools/install-deps package installs it)")
endif()

# Installs a program and its manual page, into the package of `component`:
#     pemmo_install_program(pemmo-widget pet "show or hide the desk pet")
# The summary is the manual page's one line under NAME.
function(pemmo_install_program target component summary)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
    add_dependencies(programs ${target})
    if(NOT HELP2MAN)
        return()
    endif()
    set(page ${CMAKE_BINARY_DIR}/man/${target}.1)
    add_custom_command(
        OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${HELP2MAN} --no-info --section=1 --name=${summary} --output=${page} $<TARGET_FILE:${target}>
        COMMAND gzip -9nf ${page}
        DEPENDS ${target}
        COMMENT "Writing the manual page of ${target}"
        VERBATIM)
    add_custom_target(${target}_manual ALL DEPENDS ${page}.gz)
    add_dependencies(programs ${target}_manual)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
