# Installs the icons into a scratch prefix and checks that the icon the .desktop entry names
# is there as SVG and as a PNG of each hicolor size, each PNG as large as its folder says.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DSTAGE=... -P app_icon_test.cmake
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component icons --prefix ${STAGE}
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "installing the icons failed: ${result}")
endif()

file(STRINGS ${SOURCE_DIR}/resources/com.quorint.tavelko.vantor.desktop icon_line REGEX "^Icon=")
string(REGEX REPLACE "^Icon=" "" icon "${icon_line}")
set(icons ${STAGE}/share/icons/hicolor)
if(NOT EXISTS ${icons}/scalable/apps/${icon}.svg)
    message(FATAL_ERROR "no scalable ${icon}.svg")
endif()

foreach(size 16 22 24 32 48 64 128 256 512)
    set(png ${icons}/${size}x${size}/apps/${icon}.png)
    if(NOT EXISTS ${png})
        message(FATAL_ERROR "missing ${png}")
    endif()
    # The signature, then the IHDR chunk: length, "IHDR", width and height, big-endian.
    file(READ ${png} header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 24 8 chunk)
    string(SUBSTRING "${header}" 32 8 width)
    string(SUBSTRING "${header}" 40 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT chunk STREQUAL "49484452")
        message(FATAL_ERROR "${png} is no PNG")
    endif()
    if(NOT width EQUAL size OR NOT height EQUAL size)
        message(FATAL_ERROR "${png} is ${width}x${height}")
    endif()
endforeach()
file(REMOVE_RECURSE ${STAGE})
