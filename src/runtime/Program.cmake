# The show's program. Show.cpp is a library of its own so the offline capture can build the
# same show as the program does.
add_library(vt_show STATIC ${VT_SRC}/runtime/Show.cpp)
target_include_directories(vt_show PUBLIC ${VT_SRC})
target_link_libraries(vt_show PUBLIC vt_runtime)
if(TARGET vt_parts)
  target_link_libraries(vt_show PUBLIC vt_parts)
endif()

add_executable(vellatrox ${VT_SRC}/runtime/main.cpp)
target_link_libraries(vellatrox PRIVATE vt_show vt_runtime vt_platform)
