include(GNUInstallDirs)

# Installed, the programs find their private library in lib/pemmo through their
# run path, and their pictures and sounds in share/pemmo beside their own folder
# (AssetBundle::defaultRoot), wherever the prefix is.
set(PEMMO_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/pemmo)
set(PEMMO_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/pemmo)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${PEMMO_INSTALL_LIBDIR}")

# Everything that is installed; `make install` builds only this.
add_custom_target(programs)

function(pemmo_install_program target)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    add_dependencies(programs ${target})
endfunction()
