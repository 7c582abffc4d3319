# zelto_embed(TARGET NAME FILE): compiles FILE into TARGET as the byte array
# `NAME` (namespace zelto::assets), declared in the generated header NAME.hpp.
function(zelto_embed target name file)
  set(out_dir "${CMAKE_BINARY_DIR}/generated")
  set(cpp "${out_dir}/${name}.cpp")
  add_custom_command(
    OUTPUT "${cpp}" "${out_dir}/${name}.hpp"
    COMMAND "${CMAKE_COMMAND}" -DNAME=${name} -DINPUT=${file} -DOUT_DIR=${out_dir}
            -P "${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake"
    DEPENDS "${file}" "${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake"
    COMMENT "Embedding ${name}")
  target_sources(${target} PRIVATE "${cpp}")
  target_include_directories(${target} PUBLIC "${out_dir}")
endfunction()
