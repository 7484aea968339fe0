# Build extras beyond the libraries and the executable.

# A fresh build finds an example driver library beside the executable; once
# there it is the user's to edit and generate into, so it is never overwritten.
# The folder is the command's output: a build copies it only when it is not
# there (the script itself never copies over it).
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/driver
    COMMAND ${CMAKE_COMMAND}
        -DRAVEL_EXAMPLE_FROM=${CMAKE_SOURCE_DIR}/examples/driver
        -DRAVEL_EXAMPLE_TO=${CMAKE_BINARY_DIR}/driver
        -P ${CMAKE_SOURCE_DIR}/cmake/CopyExampleDriver.cmake
    COMMENT "Example driver library in ${CMAKE_BINARY_DIR}/driver"
    VERBATIM)
add_custom_target(example_driver ALL DEPENDS ${CMAKE_BINARY_DIR}/driver)
