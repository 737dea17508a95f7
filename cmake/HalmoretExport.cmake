# What a shared library shows the dynamic loader: only the declarations its
# public headers mark with its export macro, each symbol under the version
# node HALMORET_1 (cmake/halmoret.map.in). Everything else (the private
# classes, nlohmann::json, Qt's and the standard library's template
# instances) stays inside the library.
include(GenerateExportHeader)

# halmoret_export(TARGET LAYER)
# Generates <halmoret/LAYER/LAYER_export.h> into the build's include/ (and
# installs it beside the public headers) with HALMORET_<LAYER>_EXPORT, and
# links TARGET with a version script that lets through halmoret::LAYER:: and
# the C functions (halmoret_*) among what the macro marks.
function(halmoret_export target layer)
  string(TOUPPER ${layer} upper)
  set(header ${PROJECT_BINARY_DIR}/include/halmoret/${layer}/${layer}_export.h)
  generate_export_header(${target}
    BASE_NAME HALMORET_${upper}
    EXPORT_FILE_NAME ${header})
  set(LAYER ${layer})
  string(LENGTH ${layer} length)
  set(MANGLED_LAYER ${length}${layer})
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/halmoret.map.in ${map} @ONLY)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${map})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  if(HALMORET_INSTALL)
    install(FILES ${header} DESTINATION ${HALMORET_INSTALL_INCLUDEDIR}/halmoret/${layer} COMPONENT dev)
  endif()
endfunction()
