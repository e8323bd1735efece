# One static library per area of src/; its sources are picked up by glob so
# that adding a file never needs a build-file edit. An area without sources yet
# is an interface library that only forwards its dependencies.
function(orvo_area name)
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp
        ${CMAKE_SOURCE_DIR}/src/${name}/*.h
        ${CMAKE_SOURCE_DIR}/src/${name}/*.qrc)
    set(cpp ${sources})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(cpp)
        add_library(orvo_${name} STATIC ${sources})
        target_include_directories(orvo_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(orvo_${name} PUBLIC ${ARGN})
    else()
        add_library(orvo_${name} INTERFACE)
        target_include_directories(orvo_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(orvo_${name} INTERFACE ${ARGN})
    endif()
endfunction()

# Every tests/<area>/tst_*.cpp is one QtTest executable. Files ending in
# _session.cpp need the headless desktop session (X, tray, keyring, sound);
# the rest run on the offscreen platform with a private home.
function(orvo_tests area)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(src ${tests})
        get_filename_component(tname ${src} NAME_WE)
        add_executable(${tname} ${src} ${helpers})
        target_link_libraries(${tname} PRIVATE orvo_${area} orvo_testsupport Qt6::Test)
        set_target_properties(${tname} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
        target_compile_definitions(${tname} PRIVATE
            ORVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
        add_test(NAME ${area}/${tname}
            COMMAND ${CMAKE_SOURCE_DIR}/scripts/unit-env.sh $<TARGET_FILE:${tname}>)
        if(tname MATCHES "_session$")
            set_tests_properties(${area}/${tname} PROPERTIES LABELS session TIMEOUT 300)
        else()
            set_tests_properties(${area}/${tname} PROPERTIES LABELS unit TIMEOUT 300)
        endif()
    endforeach()
    file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench_*.cpp)
    foreach(src ${benches})
        get_filename_component(bname ${src} NAME_WE)
        add_executable(${bname} ${src} ${helpers})
        target_link_libraries(${bname} PRIVATE orvo_${area} orvo_testsupport Qt6::Test)
        set_target_properties(${bname} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    endforeach()
endfunction()
