# 64-bit ARM (the phones' CPU) with Debian's cross compiler and the arm64 multiarch -dev packages
# installed beside the amd64 ones (scripts/install-arm64-deps.sh). No sysroot: the arm64 libraries
# live under /usr/lib/aarch64-linux-gnu, which CMake searches once it knows the library architecture.
#
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(RAILWILD_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${RAILWILD_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${RAILWILD_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${RAILWILD_CROSS_TRIPLE})

# pkg-config's cross wrapper reads only the arm64 .pc files (and the architecture-independent ones).
find_program(PKG_CONFIG_EXECUTABLE NAMES ${RAILWILD_CROSS_TRIPLE}-pkg-config REQUIRED)

# Tools (the tests' discovery, ctest) run the arm64 programs through qemu-user. The dynamic loader and
# libraries come from the multiarch packages at their usual paths, and the cross toolchain's own
# runtime from its prefix.
find_program(RAILWILD_QEMU NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RAILWILD_QEMU} -L /usr/${RAILWILD_CROSS_TRIPLE})

# Headers and libraries of the target only; programs (code generators, redis-server for the
# service's tests) are the build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
