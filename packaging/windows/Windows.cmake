# What the Windows build adds to corvane.exe and how it is packaged: the icon, the version and
# the manifest as resources, and two targets that need the MinGW build of corvane.exe:
#   corvane_msi   the installer, corvane-<version>-x64.msi, built by wixl (Debian's msitools)
#   corvane_zip   corvane-<version>-windows-x64.zip, the program and a README, for no install
#   windows_packages   both (packaging/windows/package-windows.sh)
# Included from the top-level CMakeLists.txt after src/, so that the program's own CMakeLists
# stays about the program.
set(CORVANE_WINDOWS_DIR ${PROJECT_SOURCE_DIR}/packaging/windows)
set(corvane_windows_out ${PROJECT_BINARY_DIR}/packaging/windows)

# The version resource wants four numbers; the manifest wants them with dots.
set(corvane_version_parts)
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND corvane_version_parts 0)
  else()
    list(APPEND corvane_version_parts ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN corvane_version_parts "," CORVANE_VERSION_COMMAS)
list(JOIN corvane_version_parts "." CORVANE_VERSION_DOTS)
set(CORVANE_DESCRIPTION
    "Riproduce file WAV attraverso un filtro a due bande e ne mostra il segnale")
set(CORVANE_ICON_FILE ${PROJECT_SOURCE_DIR}/packaging/corvane.ico)
set(CORVANE_MANIFEST_FILE ${corvane_windows_out}/corvane.manifest)
configure_file(${CORVANE_WINDOWS_DIR}/corvane.manifest.in ${CORVANE_MANIFEST_FILE} @ONLY)
configure_file(${CORVANE_WINDOWS_DIR}/corvane.rc.in ${corvane_windows_out}/corvane.rc @ONLY)

target_sources(corvane PRIVATE ${corvane_windows_out}/corvane.rc)
# windres's includes are not scanned: the icon and the manifest are named here.
set_source_files_properties(${corvane_windows_out}/corvane.rc TARGET_DIRECTORY corvane PROPERTIES
                            OBJECT_DEPENDS "${CORVANE_ICON_FILE};${CORVANE_MANIFEST_FILE}")

# The packages take a stripped copy of corvane.exe; the build's own stays as linked.
find_program(CORVANE_WIXL wixl)
find_program(CORVANE_ZIP zip)
set(corvane_stage ${corvane_windows_out}/stage)
set(corvane_staged_exe ${corvane_stage}/corvane.exe)
set(corvane_strip_command)
if(CMAKE_STRIP)
  set(corvane_strip_command COMMAND ${CMAKE_STRIP} ${corvane_staged_exe})
endif()
add_custom_command(OUTPUT ${corvane_staged_exe}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${corvane_stage}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:corvane> ${corvane_staged_exe}
  ${corvane_strip_command}
  COMMAND ${CMAKE_COMMAND} -E copy ${CORVANE_ICON_FILE} ${corvane_stage}/corvane.ico
  DEPENDS corvane ${CORVANE_ICON_FILE}
  COMMENT "Staging a stripped corvane.exe for the packages"
  VERBATIM)
# One target makes the copy, so that the MSI and the zip, built in parallel, do not both.
add_custom_target(corvane_stage DEPENDS ${corvane_staged_exe})

set(CORVANE_MSI ${PROJECT_BINARY_DIR}/corvane-${PROJECT_VERSION}-x64.msi)
# Where a packing tool is missing, its target says which one and fails.
function(corvane_missing_tool target tool)
  add_custom_target(${target}
    COMMAND ${CMAKE_COMMAND} -E echo "${tool} is missing: scripts/setup.sh windows"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endfunction()

set(CORVANE_ZIP_FILE ${PROJECT_BINARY_DIR}/corvane-${PROJECT_VERSION}-windows-x64.zip)
if(CORVANE_WIXL)
  # wixl looks for the files it packs by name in its working folder.
  add_custom_command(OUTPUT ${CORVANE_MSI}
    COMMAND ${CORVANE_WIXL} --arch x64 -D Version=${PROJECT_VERSION} -D ProgramFile=corvane.exe
            -D IconFile=corvane.ico -o ${CORVANE_MSI} ${CORVANE_WINDOWS_DIR}/corvane.wxs
    WORKING_DIRECTORY ${corvane_stage}
    DEPENDS ${corvane_staged_exe} ${CORVANE_WINDOWS_DIR}/corvane.wxs
    COMMENT "Building the installer ${CORVANE_MSI}"
    VERBATIM)
  add_custom_target(corvane_msi DEPENDS ${CORVANE_MSI})
  add_dependencies(corvane_msi corvane_stage)
else()
  corvane_missing_tool(corvane_msi wixl)
endif()

# The README goes in with Windows line ends, for Notepad's older versions.
set(corvane_zip_root corvane-${PROJECT_VERSION})
configure_file(${CORVANE_WINDOWS_DIR}/README.txt.in
               ${corvane_windows_out}/zip/${corvane_zip_root}/README.txt @ONLY NEWLINE_STYLE WIN32)
if(CORVANE_ZIP)
  add_custom_command(OUTPUT ${CORVANE_ZIP_FILE}
    COMMAND ${CMAKE_COMMAND} -E copy ${corvane_staged_exe}
            ${corvane_windows_out}/zip/${corvane_zip_root}/corvane.exe
    COMMAND ${CMAKE_COMMAND} -E rm -f ${CORVANE_ZIP_FILE}
    COMMAND ${CORVANE_ZIP} -q -X -r ${CORVANE_ZIP_FILE} ${corvane_zip_root}
    WORKING_DIRECTORY ${corvane_windows_out}/zip
    DEPENDS ${corvane_staged_exe} ${corvane_windows_out}/zip/${corvane_zip_root}/README.txt
    COMMENT "Building ${CORVANE_ZIP_FILE}"
    VERBATIM)
  add_custom_target(corvane_zip DEPENDS ${CORVANE_ZIP_FILE})
  add_dependencies(corvane_zip corvane_stage)
else()
  corvane_missing_tool(corvane_zip zip)
endif()
add_custom_target(windows_packages DEPENDS corvane_msi corvane_zip)
# Where they land, for packaging/windows/package-windows.sh.
file(WRITE ${corvane_windows_out}/packages.txt "${CORVANE_MSI}\n${CORVANE_ZIP_FILE}\n")
