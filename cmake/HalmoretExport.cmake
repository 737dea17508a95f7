# What a shared library shows the dynamic loader: only the declarations its
# headers mark with its export macro, each symbol under a version node of
# cmake/exports/LAYER.map.in: HALMORET_<major> for what the installed headers
# declare, HALMORET_<major>_INTERNAL_NOT_FOR_HOSTS for what only Halmoret's
# own libraries and module use of each other. Everything else (the private
# classes, nlohmann::json, Qt's and the standard library's template
# instances) stays inside the library.
include(GenerateExportHeader)

# halmoret_export(TARGET LAYER)
# Generates <halmoret/LAYER/LAYER_export.h> into the build's include/ (and
# installs it beside the public headers) with HALMORET_<LAYER>_EXPORT, and
# links TARGET with the layer's version script, which lets through
# halmoret::LAYER:: and the C functions (halmoret_*) among what the macro marks.
function(halmoret_export target layer)
  string(TOUPPER ${layer} upper)
  set(header ${PROJECT_BINARY_DIR}/include/halmoret/${layer}/${layer}_export.h)
  generate_export_header(${target}
    BASE_NAME HALMORET_${upper}
    EXPORT_FILE_NAME ${header})
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/exports/${layer}.map.in ${map} @ONLY)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${map})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  if(HALMORET_INSTALL)
    install(FILES ${header} DESTINATION ${HALMORET_INSTALL_INCLUDEDIR}/halmoret/${layer} COMPONENT dev)
  endif()
endfunction()
