# A library made of every .cpp file of one folder; a folder without sources
# yet gives an interface library so that the build still configures.
function(zefo_folder_library name folder)
  file(GLOB _srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()
