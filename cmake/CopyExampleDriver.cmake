# Copies the example driver library to RAVEL_EXAMPLE_TO unless that exists.
if(NOT EXISTS "${RAVEL_EXAMPLE_TO}")
    get_filename_component(parent "${RAVEL_EXAMPLE_TO}" DIRECTORY)
    get_filename_component(name "${RAVEL_EXAMPLE_TO}" NAME)
    file(MAKE_DIRECTORY "${parent}/.${name}.copying")
    file(COPY "${RAVEL_EXAMPLE_FROM}/" DESTINATION "${parent}/.${name}.copying")
    file(RENAME "${parent}/.${name}.copying" "${RAVEL_EXAMPLE_TO}")
endif()
