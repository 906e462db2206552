# Where the programs find their data folder (<datadir>/quillmorph), and the copy of it that the
# build tree keeps so that programs run from the build tree find it by the same rule.
#
# The programs look for the data folder relative to their own folder first: an installed tree
# may be moved or installed under another prefix (cmake --install --prefix, a package built with
# DESTDIR), and the build tree places its copy where that relative path leads from build/app and
# build/cli. The absolute folder configured here is the last resort.
include(GNUInstallDirs)

# The desktop entry's and the AppStream component's id; Wayland matches windows to the entry by it.
set(QM_APP_ID "io.github.quillmorph.Quillmorph")

set(QM_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/quillmorph")
file(RELATIVE_PATH QM_DATA_DIR_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/quillmorph")

# Both program folders of the build tree (app/, cli/) sit one level below its top.
cmake_path(ABSOLUTE_PATH QM_DATA_DIR_FROM_BIN BASE_DIRECTORY "${PROJECT_BINARY_DIR}/app"
           NORMALIZE OUTPUT_VARIABLE QM_BUILD_DATA_DIR)
cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${QM_BUILD_DATA_DIR}" NORMALIZE _qm_data_inside)
if(NOT _qm_data_inside)
  # An absolute data folder outside the prefix: the build tree cannot mirror that layout, so
  # programs run from it find the data only once it is installed.
  message(STATUS "Data folder ${CMAKE_INSTALL_FULL_DATADIR} lies outside the prefix; "
                 "programs in the build tree use the installed data")
  set(QM_BUILD_DATA_DIR "${PROJECT_BINARY_DIR}/share/quillmorph")
endif()
