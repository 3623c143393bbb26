# Installs the build into a fresh prefix, copies the example host out of it and builds that
# copy against the prefix alone, as the README's commands do, and runs it. Variables:
# BUILD_DIR, WORK_DIR, GENERATOR, CXX_FLAGS and LINK_FLAGS (the build's own, so a sanitizer
# build makes a sanitized host).
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "${ARGN}\n${out}\n${err}")
    endif()
endfunction()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
file(COPY ${WORK_DIR}/prefix/share/vorbel/myhost DESTINATION ${WORK_DIR})
run(${CMAKE_COMMAND} -S ${WORK_DIR}/myhost -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix -DCMAKE_BUILD_TYPE=Debug
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
execute_process(COMMAND ${WORK_DIR}/build/outside_host ${WORK_DIR}/outside.db RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the outside host failed (${code})")
endif()
