# Sources of data/, added to the libraries by the top-level CMakeLists.
file(READ ${CMAKE_CURRENT_LIST_DIR}/schema.sql SCHEMA_SQL)
configure_file(${CMAKE_CURRENT_LIST_DIR}/schema_sql.h.in ${CMAKE_BINARY_DIR}/generated/schema_sql.h @ONLY)
file(READ ${CMAKE_CURRENT_LIST_DIR}/schema-postgresql.sql SCHEMA_POSTGRESQL_SQL)
configure_file(${CMAKE_CURRENT_LIST_DIR}/schema_postgresql_sql.h.in
  ${CMAKE_BINARY_DIR}/generated/schema_postgresql_sql.h @ONLY)
file(READ ${CMAKE_CURRENT_LIST_DIR}/schema-postgresql-grading.sql SCHEMA_POSTGRESQL_GRADING_SQL)
configure_file(${CMAKE_CURRENT_LIST_DIR}/schema_postgresql_grading_sql.h.in
  ${CMAKE_BINARY_DIR}/generated/schema_postgresql_grading_sql.h @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/schema.sql
  ${CMAKE_CURRENT_LIST_DIR}/schema-postgresql.sql ${CMAKE_CURRENT_LIST_DIR}/schema-postgresql-grading.sql)
# A course folder with db1.connection keeps its database on a PostgreSQL server;
# libpq itself parses the connection string and tells a dropped connection.
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)

korvelta_units(CORE_SOURCES data AppError CourseSchema GridColumn RowFilter TableCursor
  TableCursorStorage KeyedDelete CourseDatabase CourseServer JournalRows DialogFilter MdbImport ProgramLauncher HelperPrograms
  MidiRenderer PageZoom)
# The program's helpers are looked for relative to the program, so that an
# installed program finds them under any installation prefix.
set_source_files_properties(data/HelperPrograms.cpp PROPERTIES COMPILE_DEFINITIONS
  "KORVELTA_HELPERS_FROM_PROGRAM=\"${KORVELTA_HELPERS_FROM_PROGRAM}\";KORVELTA_MODULES_FROM_PROGRAM=\"${KORVELTA_MODULES_FROM_PROGRAM}\"")
korvelta_units(GUI_SOURCES data Messages WindowPlacement StatusClock Platform PageViewer PageFindBar PageEngine
  PageEngineLoader MediaPlayer Unit2 CursorTableModel DBGrid DBEdit DBNavigator)

# Lesson paths, web archives and what of a course its pages may have serve
# the program and the page viewer's module alike: built once, as code the
# module can take in.
add_library(korvelta_archives STATIC data/LessonPaths.h data/LessonPaths.cpp data/MhtArchive.h data/MhtArchive.cpp
  data/CourseFileAccess.h data/CourseFileAccess.cpp)
set_target_properties(korvelta_archives PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(korvelta_archives PUBLIC data)
target_link_libraries(korvelta_archives PUBLIC Qt6::Core PRIVATE PkgConfig::GMIME)
