# The component side of the library: entry points, identifiers and the
# library logger. Only the entry points, the identifiers, the security
# objects, KCP and the log entry points leave libTamblin.so.
target_link_libraries(tamblin_core PUBLIC frameworksdk)
set_target_properties(tamblin PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dll/Tamblin.map)
target_link_options(tamblin PRIVATE
  -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/dll/Tamblin.map
  -Wl,-Bsymbolic)
target_link_libraries(tamblin PRIVATE frameworksdk)
