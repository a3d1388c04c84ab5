# cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DCLANGXX=... -P BuildFuzzers.cmake
# Configures and builds the clang fuzz build; its own folder, so the g++ build's flags never meet clang's.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -DCMAKE_CXX_COMPILER=${CLANGXX}
                RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "Configuring the fuzz build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} -j2 RESULT_VARIABLE built)
if(NOT built EQUAL 0)
    message(FATAL_ERROR "Building the fuzz targets failed")
endif()
