# The art and sound pipeline: SVG -> PNG (rsvg-convert, one rule per file, so only changed
# pictures render again) -> atlas pages + manifest.json (salon_pack), plus the generated
# sound clips listed in the same manifest.
#
# salon_art_pipeline(TARGET name SVG_DIR dir OUT_DIR dir
#                    [SOUNDS_SCRIPT script | SOUNDS_DIR dir-of-ready-clips]
#                    [FOR_TESTS] [EXPECT_BROKEN name...])
# FOR_TESTS: built only as a dependency of the tests that use it, not by a plain build.
# EXPECT_BROKEN: pictures that are broken on purpose (fixtures); their failure is quiet.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(WARNING "rsvg-convert not found (apt-get install librsvg2-bin): no sprites are built")
endif()

find_package(PNG REQUIRED)
add_executable(salon_pack ${SALON_ROOT}/tools/art/pack.cpp)
target_link_libraries(salon_pack PRIVATE nlohmann_json::nlohmann_json PNG::PNG salon_warnings)

function(salon_art_pipeline)
  cmake_parse_arguments(A "FOR_TESTS" "TARGET;SVG_DIR;OUT_DIR;SOUNDS_SCRIPT;SOUNDS_DIR"
    "EXPECT_BROKEN" ${ARGN})
  set(pngs)
  set(list_text "")
  if(RSVG_CONVERT)
    file(GLOB_RECURSE svgs CONFIGURE_DEPENDS ${A_SVG_DIR}/*.svg)
    list(SORT svgs)
    foreach(svg ${svgs})
      file(RELATIVE_PATH rel ${A_SVG_DIR} ${svg})
      string(REGEX REPLACE "\\.svg$" "" name "${rel}")
      set(png ${A_OUT_DIR}/png/${name}.png)
      set(quiet)
      if(name IN_LIST A_EXPECT_BROKEN)
        set(quiet ${CMAKE_COMMAND} -E env SALON_ART_EXPECT_BROKEN=1)
      endif()
      add_custom_command(OUTPUT ${png}
        COMMAND ${quiet} ${SALON_ROOT}/tools/art/render_svg.sh ${svg} ${png}
        DEPENDS ${svg} ${SALON_ROOT}/tools/art/render_svg.sh
        COMMENT "Rendering ${rel}" VERBATIM)
      list(APPEND pngs ${png})
      string(APPEND list_text "${name}\t${png}\t${svg}\n")
    endforeach()
  endif()
  # Rewritten only when the set of pictures changes, so packing reruns only then. It lives
  # beside the build files, not in the output folder, so wiping that folder rebuilds it all.
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${A_TARGET}_sprites.txt)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${list_text}")

  set(sound_deps)
  set(sound_args)
  if(A_SOUNDS_SCRIPT AND EXISTS ${A_SOUNDS_SCRIPT})
    get_filename_component(recipes ${A_SOUNDS_SCRIPT} DIRECTORY)
    file(GLOB_RECURSE recipe_files CONFIGURE_DEPENDS ${recipes}/*)
    set(stamp ${A_OUT_DIR}/sounds.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${A_OUT_DIR}/sounds
      COMMAND ${A_SOUNDS_SCRIPT} ${A_OUT_DIR}/sounds
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${recipe_files}
      COMMENT "Generating sound clips" VERBATIM)
    set(sound_deps ${stamp})
    set(sound_args --sounds ${A_OUT_DIR}/sounds)
  elseif(A_SOUNDS_DIR)
    file(GLOB sound_deps CONFIGURE_DEPENDS ${A_SOUNDS_DIR}/*.ogg ${A_SOUNDS_DIR}/*.wav)
    set(sound_args --sounds ${A_SOUNDS_DIR})
  endif()

  set(broken_args)
  foreach(name ${A_EXPECT_BROKEN})
    list(APPEND broken_args --expect-broken ${name})
  endforeach()
  add_custom_command(OUTPUT ${A_OUT_DIR}/manifest.json
    COMMAND salon_pack --list ${list_file} --out ${A_OUT_DIR} ${sound_args} ${broken_args}
    DEPENDS salon_pack ${pngs} ${list_file} ${sound_deps}
    COMMENT "Packing atlas pages" VERBATIM)
  if(A_FOR_TESTS)
    add_custom_target(${A_TARGET} DEPENDS ${A_OUT_DIR}/manifest.json)
  else()
    add_custom_target(${A_TARGET} ALL DEPENDS ${A_OUT_DIR}/manifest.json)
  endif()
endfunction()

# The game's own assets: build/assets/manifest.json.
set(SALON_ASSETS_DIR ${CMAKE_BINARY_DIR}/assets)
salon_art_pipeline(TARGET salon_assets SVG_DIR ${SALON_ROOT}/content/art
  OUT_DIR ${SALON_ASSETS_DIR} SOUNDS_SCRIPT ${SALON_ROOT}/tools/sounds/build.sh)
target_compile_definitions(salon_engine PRIVATE SALON_ASSETS_DIR="${SALON_ASSETS_DIR}")

# The game needs its assets built; the app's folder is read after this one.
function(salon_assets_for_app)
  if(TARGET salon)
    add_dependencies(salon salon_assets)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL salon_assets_for_app)
