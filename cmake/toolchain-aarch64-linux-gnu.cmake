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

# GCC fuses a * b + c into one fused multiply-add wherever the CPU has it, and every ARM64 CPU does
# (amd64's baseline does not). The single rounding changes results in the last bits, which grow
# through the run's physics and smoothing: a seed must play the same run on the phone as on the
# desktop, and the tests' hand-computed expectations assume separate roundings.
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")

# pkg-config's cross wrapper reads only the arm64 .pc files (and the architecture-independent ones).
find_program(PKG_CONFIG_EXECUTABLE NAMES ${RAILWILD_CROSS_TRIPLE}-pkg-config REQUIRED)

# Tools (the tests' discovery, ctest) run the arm64 programs through qemu-user. The dynamic loader and
# libraries are the multiarch packages' at their usual paths. No -L /usr/aarch64-linux-gnu: the
# cross toolchain's own C library there is older than the multiarch one the libraries were built
# against, and the audio tests spin in it.
find_program(RAILWILD_QEMU NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RAILWILD_QEMU})

# Headers and libraries of the target only; programs (code generators, redis-server for the
# service's tests) are the build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
