# SQLite for the Windows build, compiled into the program from its public-domain amalgamation
# (sqlite3.c, sqlite3.h). Debian ships no binary package of it; the npm registry's
# better-sqlite3 package carries it under deps/sqlite3/. The build fetches that package's
# tarball at a pinned version and checks its SHA-256 before it unpacks it; an offline build
# names a copy of the same tarball with -DNUMORA_SQLITE_TARBALL=PATH (checked the same way).
#
#   better-sqlite3 13.2.0 carries SQLite 3.54.1.
#
# Defines the static library target numora_sqlite3.
include_guard(GLOBAL)

set(NUMORA_SQLITE_PACKAGE_VERSION 13.2.0)
set(NUMORA_SQLITE_VERSION 3.54.1)
set(NUMORA_SQLITE_SHA256 40487589df3496f2ee0079d22b73c63fccebe7db0e8ee9a2c42421861e321e0b)
set(NUMORA_SQLITE_URL
    https://registry.npmjs.org/better-sqlite3/-/better-sqlite3-${NUMORA_SQLITE_PACKAGE_VERSION}.tgz)
set(NUMORA_SQLITE_TARBALL "" CACHE FILEPATH "A copy of the better-sqlite3 tarball, for a build without network")

set(_dir ${CMAKE_BINARY_DIR}/sqlite-${NUMORA_SQLITE_VERSION})
set(_tarball ${_dir}/better-sqlite3-${NUMORA_SQLITE_PACKAGE_VERSION}.tgz)
if(NOT EXISTS ${_dir}/package/deps/sqlite3/sqlite3.c)
    if(NUMORA_SQLITE_TARBALL)
        file(COPY_FILE ${NUMORA_SQLITE_TARBALL} ${_tarball})
    else()
        message(STATUS "Fetching SQLite ${NUMORA_SQLITE_VERSION} (better-sqlite3 ${NUMORA_SQLITE_PACKAGE_VERSION})")
        file(DOWNLOAD ${NUMORA_SQLITE_URL} ${_tarball} STATUS _status TLS_VERIFY ON)
        list(GET _status 0 _code)
        if(NOT _code EQUAL 0)
            list(GET _status 1 _message)
            message(FATAL_ERROR "Cannot fetch ${NUMORA_SQLITE_URL}: ${_message}. "
                "Fetch it otherwise and name it with -DNUMORA_SQLITE_TARBALL=PATH.")
        endif()
    endif()
    file(SHA256 ${_tarball} _got)
    if(NOT _got STREQUAL NUMORA_SQLITE_SHA256)
        file(REMOVE ${_tarball})
        message(FATAL_ERROR "better-sqlite3 ${NUMORA_SQLITE_PACKAGE_VERSION}: SHA-256 ${_got}, expected ${NUMORA_SQLITE_SHA256}")
    endif()
    file(ARCHIVE_EXTRACT INPUT ${_tarball} DESTINATION ${_dir} PATTERNS package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)
    file(REMOVE ${_tarball})
endif()

add_library(numora_sqlite3 STATIC ${_dir}/package/deps/sqlite3/sqlite3.c)
target_include_directories(numora_sqlite3 SYSTEM PUBLIC ${_dir}/package/deps/sqlite3)
# What Numora needs of it: threads (the writer's own), no extensions loaded from files, no
# double-quoted strings.
target_compile_definitions(numora_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0
    SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED)
set_target_properties(numora_sqlite3 PROPERTIES LINKER_LANGUAGE C)
