# Modules: parts built as libraries of their own and loaded when first used
# (toolkit/module_library.h), so the libraries behind them are loaded only by a pet that
# uses the part. Built into the build tree's modules folder, installed beside the private
# library. `user` is the library whose code loads the module: whatever links it finds the
# module built.
#     pemmo_module(pemmo_keyring pemmo-keyring pemmo_toolkit toolkit/keyring_vault.cpp)
set(PEMMO_MODULE_BUILD_DIR ${CMAKE_BINARY_DIR}/modules)
function(pemmo_module target file user)
    add_library(${target} MODULE ${ARGN})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${file}
        LIBRARY_OUTPUT_DIRECTORY ${PEMMO_MODULE_BUILD_DIR})
    install(TARGETS ${target} LIBRARY DESTINATION ${PEMMO_INSTALL_LIBDIR})
    add_dependencies(${user} ${target})
    add_dependencies(programs ${target})
endfunction()
