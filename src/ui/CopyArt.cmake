# Copies the PNG pictures of SOURCE (when it exists) into TARGET.
if(EXISTS "${SOURCE}")
    file(GLOB pictures "${SOURCE}/*.png")
    if(pictures)
        file(COPY ${pictures} DESTINATION "${TARGET}")
    endif()
endif()
