# Which parts beyond the pet this tree builds. Each is on by default where the packages
# it builds with are installed (so a tree made by `make run` leaves them out), and a
# part asked for by name (-DPEMMO_TESTS=ON) needs them.

# pemmo-server: Boost.Beast over Asio, OpenSSL, libpq.
find_package(Boost 1.81 QUIET)
find_package(OpenSSL 3 QUIET)
find_package(PostgreSQL QUIET)
if(Boost_FOUND AND OPENSSL_FOUND AND PostgreSQL_FOUND)
    set(server_found ON)
else()
    set(server_found OFF)
endif()
option(PEMMO_SERVER "Build pemmo-server (tools/install-deps server)" ${server_found})

# The tests (which start the server) and the benchmarks: GoogleTest, Google Benchmark,
# cpp-httplib.
find_package(GTest QUIET)
find_package(benchmark QUIET)
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTTPLIB QUIET IMPORTED_TARGET cpp-httplib)
if(PEMMO_SERVER AND GTest_FOUND AND benchmark_FOUND AND HTTPLIB_FOUND)
    set(tests_found ON)
else()
    set(tests_found OFF)
endif()
option(PEMMO_TESTS "Build the tests (tools/install-deps test)" ${tests_found})
option(PEMMO_BENCH "Configure the benchmarks, built by make bench (tools/install-deps test)" ${tests_found})
if(PEMMO_TESTS AND NOT PEMMO_SERVER)
    message(FATAL_ERROR "The tests start pemmo-server: configure with -DPEMMO_SERVER=ON too")
endif()

# What the tree can build, not what a command builds: `make run` builds only the pet's
# programs, `make server` and `make test` the rest.
if(NOT PEMMO_FUZZ)
    set(also "")
    if(PEMMO_SERVER)
        string(APPEND also "; pemmo-server with `make server`")
    else()
        string(APPEND also "; no pemmo-server (tools/install-deps server)")
    endif()
    if(PEMMO_TESTS)
        string(APPEND also "; the tests with `make test`")
    else()
        string(APPEND also "; no tests (tools/install-deps test)")
    endif()
    message(STATUS "Pemmo: this tree builds the pet, the widget, the browser helper and the snapshot renderer${also}")
endif()
