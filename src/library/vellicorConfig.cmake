# find_package(vellicor): the imported targets vellicor::vellicor (shared)
# and vellicor::vellicor_static.
include(CMakeFindDependencyMacro)
find_dependency(ZLIB)
find_dependency(Threads)
include(${CMAKE_CURRENT_LIST_DIR}/vellicorTargets.cmake)
