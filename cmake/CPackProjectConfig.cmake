# Read by cpack once per generator: the Windows installer is
# ravel_tool-<version>-win64-setup.exe beside the zip of the same name.
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()
