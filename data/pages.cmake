# The page viewer's engine: a module the program loads at run time, after its
# start screen is painted, so that the web engine's libraries are not loaded
# before the program can show anything.
# Its address scheme, which serves the course's pages and web archives, and
# the profile and page that hold those pages to their course, are a library
# of their own, which the tests that reach into them link as well.
add_library(korvelta_pages STATIC
  data/CourseSchemeHandler.h data/CourseSchemeHandler.cpp data/CourseProfile.h data/CourseProfile.cpp
  data/CoursePage.h data/CoursePage.cpp data/DisplayGraphics.h data/DisplayGraphics.cpp)
set_target_properties(korvelta_pages PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(korvelta_pages PUBLIC data)
target_link_libraries(korvelta_pages PUBLIC korvelta_archives Qt6::WebEngineCore PRIVATE PkgConfig::XCB)

add_library(korvelta-pages MODULE data/PageEngine.h data/PageEngineModule.cpp)
# Beside the program in the build, where the program looks first.
set_target_properties(korvelta-pages PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(korvelta-pages PRIVATE korvelta_pages Qt6::WebEngineWidgets Qt6::Quick)
install(TARGETS korvelta-pages LIBRARY DESTINATION ${KORVELTA_MODULE_DIR})
